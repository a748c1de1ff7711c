/*
 * Drives a simulated car and checks how it stands, accelerates, steers, brakes, reverses and
 * sounds. A test usually builds a car, lets it settle on its wheels, sets the input once with
 * move() and then steps the world, because the car keeps the last input until the next call.
 * Results are read from the car's physics component, its body and its wheel objects. Other tests
 * take parts away or hand the body over to outside control, and check that the car copes and
 * drives again where it can.
 */
#include "platform/audio/audio_source.hpp"
#include "vehicle_fixture.hpp"

namespace rf::test {
namespace {

// The wheel's roll about its axle in degrees (-180..180), from a local rotation made of a
// steering turn about Y and then a roll about X.
float roll(const GameObject& wheel) {
  const Quat q = wheel.transform().localRotation();
  // The steering turn moves both vectors alike, so measuring the wheel's up vector against its own
  // axle cancels it out.
  const Vec3 up = q * vec3::up, axle = q * vec3::right;
  // The cross product points level and forward for the steered wheel. The two arguments are then
  // the sine and cosine of the roll: a quarter roll gives 1 and 0, which is 90 degrees.
  return std::atan2(glm::dot(up, glm::cross(axle, vec3::up)), up.y) * math::kRad2Deg;
}

class CarTest : public VehicleTest {};

TEST_F(CarTest, StandsOnItsWheelsAtTheirSetHeight) {
  Car c = car();
  seconds(2);
  // The wheels' objects mark where they sit at rest: 0.3 below the origin, 0.35 in radius.
  EXPECT_NEAR(c.root->transform().position().y, 0.65f, 0.05f);
  EXPECT_EQ(c.physics->wheelsOnGround(), 4);
  EXPECT_LT(c.physics->currentSpeed(), 0.5f);
  EXPECT_LT(tilt(*c.root), 1.0f);
}

TEST_F(CarTest, ACarWithItsOriginAtTheWheelBottomsStandsAndDrives) {
  // The game's layout: larger wheels whose bottoms are at the origin, one high hull collider.
  Car c = car({0, 0.3f, 0});
  world.destroyImmediate(c.root->transform().find("rack")->gameObject().getComponent<BoxCollider>());
  auto* hull = c.root->getComponent<BoxCollider>();
  // The hull spans 0.55 to 1.35 in height, clear of the ground, so only the wheels can hold the
  // origin at 0.
  hull->center = {0, 0.95f, 0};
  hull->size = {1.8f, 0.8f, 4};
  c.physics->wheelRadius = 0.38f;
  for (GameObject* w : c.wheels) {
    Vec3 p = w->transform().localPosition();
    // A centre as high as the radius puts the bottom of the wheel at the car's origin.
    w->transform().setLocalPosition({p.x, 0.38f, p.z});
  }
  seconds(2);
  EXPECT_NEAR(c.root->transform().position().y, 0, 0.05f);
  EXPECT_EQ(c.physics->wheelsOnGround(), 4);
  // The arguments are steering, throttle, foot brake and handbrake. The input is held, so one call
  // drives the whole six seconds.
  c.physics->move(0, 1, 0, 0);
  seconds(6);
  EXPECT_GT(c.physics->currentSpeed(), 60);
  EXPECT_LT(tilt(*c.root), 5);
}

TEST_F(CarTest, WheelRaysSeeOnlyLayersTheCarCollidesWith) {
  struct Case {
    bool collide;
    float restHeight;
  } cases[] = {{true, 0.65f + 0.3f}, {false, 0.65f}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.collide);
    GameObject* deck = world.createGameObject("deck");
    deck->setLayer(9);
    // The deck is 0.3 thick around y 0.15, so its top is at 0.3. A car that collides with it rests
    // 0.3 higher than on the ground; one that ignores it sinks through to 0.65.
    deck->transform().setPosition({0, 0.15f, 0});
    deck->addComponent<BoxCollider>()->size = {4, 0.3f, 8};
    // The last argument says whether to ignore the pair, hence the negation.
    physics->ignoreLayerCollision(8, 9, !k.collide);
    Car c = car({0, 1.2f, 0});
    c.root->setLayer(8);
    // A layer belongs to a single object, so the child parts need it as well as the root.
    for (Transform* part : c.root->transform().children()) part->gameObject().setLayer(8);
    seconds(2);
    EXPECT_NEAR(c.root->transform().position().y, k.restHeight, 0.06f);
    world.destroyImmediate(c.root);
    world.destroyImmediate(deck);
    // Puts the layer pair back to colliding, so no setting carries over from this case.
    physics->ignoreLayerCollision(8, 9, false);
    seconds(0.1f);
  }
}

TEST_F(CarTest, FullThrottleReachesTownSpeedInSixSecondsAlongItsNose) {
  Car c = car();
  seconds(1);
  c.physics->move(0, 1, 0, 0);
  seconds(6);
  const float kmh = c.physics->currentSpeed();
  EXPECT_GE(kmh, 60);
  EXPECT_LE(kmh, 100);
  const Vec3 v = c.body->velocity();
  // The body's velocity is in metres per second and currentSpeed() in kilometres per hour, hence
  // the factor 3.6.
  EXPECT_NEAR(glm::length(v) * 3.6f, kmh, 2);
  EXPECT_GT(c.root->transform().position().z, 40);
  EXPECT_NEAR(c.root->transform().position().x, 0, 0.5f);
  // Held at the top speed, never beyond it.
  seconds(6);
  EXPECT_LE(c.physics->currentSpeed(), c.physics->maxSpeed + 1);
  EXPECT_GT(c.physics->currentSpeed(), c.physics->maxSpeed - 10);
}

TEST_F(CarTest, ALoneTurnedColliderDoesNotTurnTheCarsAxes) {
  Car c = car();
  // Only one collider left, on a child turned a quarter round: the body's own frame is turned.
  world.destroyImmediate(c.root->getComponent<BoxCollider>());
  world.destroyImmediate(c.root->transform().find("rack")->gameObject().getComponent<BoxCollider>());
  GameObject* shell = world.createGameObject("shell", &c.root->transform());
  // The quarter turn lays the box's 4.2 long X side along the car's Z, so the shell still has the
  // outline of a car while its own axes differ from the car's.
  shell->transform().setLocalRotation(math::angleAxis(90, vec3::up));
  shell->transform().setLocalPosition({0, 0.2f, 0});
  shell->addComponent<BoxCollider>()->size = {4.2f, 0.6f, 1.8f};
  seconds(1);
  EXPECT_NEAR(c.root->transform().position().y, 0.65f, 0.05f);
  c.physics->move(0.5f, 1, 0, 0);
  seconds(2);
  // Speed and heading must follow the root object's axes. Taken from the turned body frame,
  // forward would point sideways.
  EXPECT_GT(c.physics->forwardSpeed(), 20);
  EXPECT_GT(heading(*c.root), 5);  // turned right
  EXPECT_LT(tilt(*c.root), 5);
}

TEST_F(CarTest, SteeringTurnsTheWayAskedInATightCircle) {
  for (float steer : {1.0f, -1.0f}) {
    SCOPED_TRACE(steer);
    Car c = car({steer * 40, 0.8f, 0});
    seconds(1);
    c.physics->move(0, 0.5f, 0, 0);
    seconds(2.5f);
    c.physics->move(steer, 0.15f, 0, 0);
    // Lets the turn become steady before the one second that is measured.
    seconds(1.5f);
    const float h0 = heading(*c.root);
    seconds(1);
    // Takes the shortest signed difference, so a heading that passes 180 still gives a small
    // angle: from 170 to -160 is 30.
    const float turned = math::deltaAngle(h0, heading(*c.root));
    // Multiplying by the steering sign lets one check serve both directions.
    EXPECT_GT(turned * steer, 20) << "heading changed " << turned;
    // Radius from speed and turn rate.
    const float v = c.physics->currentSpeed() / 3.6f;
    // The angle was turned in one second, so in radians it is the turn rate. For example, 5 m/s
    // and 60 degrees (1.05 radians) give a radius of about 4.8 m.
    const float radius = v / (std::fabs(turned) * math::kDeg2Rad);
    EXPECT_GT(radius, 2.5f);
    EXPECT_LT(radius, 15);
    EXPECT_LT(tilt(*c.root), 10);
    // The front wheels point into the turn; the rear ones stay straight.
    const Vec3 front = c.wheels[0]->transform().localRotation() * vec3::right;
    const Vec3 rear = c.wheels[2]->transform().localRotation() * vec3::right;
    // A right turn swings the wheel's right axis towards -Z by the sine of the angle, so 0.3 asks
    // for more than about 17 degrees. Rolling does not move this axis.
    EXPECT_GT(-front.z * steer, 0.3f);
    EXPECT_NEAR(rear.z, 0, 1e-3f);
    world.destroyImmediate(c.root);
  }
}

TEST_F(CarTest, BrakingStopsWithinTensOfMetresAndDoesNotReverse) {
  // Foot brake, and the throttle pulled back (which brakes before it reverses).
  struct Case {
    float accel, foot;
  } cases[] = {{0, 1}, {-1, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.accel);
    Car c = car();
    seconds(1);
    c.physics->move(0, 1, 0, 0);
    seconds(4);
    // Stops the test here if the car is too slow, since a braking distance from low speed would
    // prove nothing.
    ASSERT_GT(c.physics->currentSpeed(), 50);
    const float z0 = c.root->transform().position().z;
    c.physics->move(0, k.accel, k.foot, 0);
    // -1 means not stopped yet. If 400 steps pass without a stop it stays -1, and the lower bound
    // below fails.
    float stopped = -1;
    for (int i = 0; i < 400 && stopped < 0; ++i) {
      world.step(kStep);
      if (c.physics->currentSpeed() < 1) stopped = c.root->transform().position().z - z0;
    }
    EXPECT_GT(stopped, 5);
    EXPECT_LT(stopped, 50);
    // Only the foot brake holds the car still. With the throttle still pulled back it would go on
    // to reverse.
    if (k.foot > 0) {
      seconds(2);
      EXPECT_LT(c.physics->currentSpeed(), 0.5f);
    }
    world.destroyImmediate(c.root);
  }
}

TEST_F(CarTest, ReverseBacksUpSlowly) {
  Car c = car();
  seconds(1);
  c.physics->move(0, -1, 0, 0);
  seconds(6);
  // forwardSpeed() is signed and goes negative when the car moves backwards.
  EXPECT_LT(c.physics->forwardSpeed(), -10);
  EXPECT_LE(c.physics->currentSpeed(), c.physics->maxReverseSpeed + 1);
  EXPECT_LT(c.root->transform().position().z, -10);
}

TEST_F(CarTest, HandbrakeLocksTheRearWheelsAndSlowsTheCar) {
  Car c = car();
  seconds(1);
  c.physics->move(0, 1, 0, 0);
  seconds(3);
  const float before = c.physics->currentSpeed();
  c.physics->move(0, 0, 0, 1);
  // One step lets the handbrake take hold before the wheel angles are noted.
  world.step(kStep);
  const float rear = roll(*c.wheels[2]), front = roll(*c.wheels[0]);
  seconds(0.5f);
  // A locked wheel keeps its angle while the car still moves; the free front wheel keeps rolling.
  EXPECT_FLOAT_EQ(roll(*c.wheels[2]), rear);
  EXPECT_NE(roll(*c.wheels[0]), front);
  EXPECT_LT(c.physics->currentSpeed(), before - 5);
  // Released, the rear rolls again.
  c.physics->move(0, 0, 0, 0);
  seconds(0.1f);
  EXPECT_NE(roll(*c.wheels[2]), rear);
}

TEST_F(CarTest, WheelsRollInStepWithTheGround) {
  Car c = car();
  seconds(1);
  c.physics->move(0, 0.6f, 0, 0);
  seconds(3);
  for (int w = 0; w < 4; ++w) {
    SCOPED_TRACE(w);
    const float a = roll(*c.wheels[w]);
    world.step(kStep);
    // The roll wraps at 180 degrees, so a plain subtraction could be off by a full turn.
    const float rolled = math::deltaAngle(a, roll(*c.wheels[w]));
    // Speed in m/s times the step gives the distance, and distance over radius gives the angle in
    // radians. At 36 km/h, a step of 0.02 s and a radius of 0.35 would give 0.2 / 0.35 = 0.57
    // radians, about 33 degrees.
    const float expected = c.physics->currentSpeed() / 3.6f * kStep / c.physics->wheelRadius * math::kRad2Deg;
    EXPECT_NEAR(rolled, expected, expected * 0.1f);
  }
}

TEST_F(CarTest, DisabledItNeitherDrivesNorTurnsWheels) {
  Car c = car();
  seconds(1);
  const Quat wheel = c.wheels[0]->transform().localRotation();
  c.physics->move(1, 1, 0, 0);
  // The input is given before disabling and not repeated, so the drive after enabling shows that
  // it was kept.
  c.physics->setEnabled(false);
  seconds(2);
  EXPECT_LT(glm::length(c.body->velocity()), 0.5f);
  EXPECT_EQ(c.wheels[0]->transform().localRotation(), wheel);
  // Nothing held it up: it sits on its belly.
  EXPECT_LT(c.root->transform().position().y, 0.2f);
  // Enabled again, it rises onto its wheels and the held input drives it.
  c.physics->setEnabled(true);
  seconds(2);
  EXPECT_GT(c.physics->currentSpeed(), 10);
  EXPECT_EQ(c.physics->wheelsOnGround(), 4);
  EXPECT_GT(c.root->transform().position().y, 0.5f);
}

TEST_F(CarTest, KinematicItLeavesBodyAndWheelsToTheNetworkAndDrivesAgainAfter) {
  Car c = car();
  seconds(1);
  c.physics->move(0, 1, 0, 0);
  seconds(1);
  // From here the test plays the network's part and writes the transforms itself before each step.
  c.body->setKinematic(true);
  const Quat sent = math::angleAxis(33, vec3::right);
  for (int i = 0; i < 50; ++i) {
    c.root->transform().setPosition({5, 2, 10.0f + 0.1f * i});
    c.wheels[0]->transform().setLocalRotation(sent);
    world.step(kStep);
    // An exact match after the step shows that the car did not write its own wheel pose over the
    // one sent.
    EXPECT_EQ(c.wheels[0]->transform().localRotation(), sent);
  }
  EXPECT_NEAR(c.root->transform().position().y, 2, 1e-4f);
  // Its speed is the network's: 0.1 m per step.
  EXPECT_NEAR(c.physics->currentSpeed(), 0.1f / kStep * 3.6f, 0.5f);
  c.body->setKinematic(false);
  // Clears any speed left from the moved transform, so the speed reached later comes from the held
  // throttle.
  c.body->setVelocity(Vec3(0));
  seconds(2);
  EXPECT_NEAR(c.root->transform().position().y, 0.65f, 0.05f);
  EXPECT_GT(c.physics->currentSpeed(), 10);
  EXPECT_NE(c.wheels[0]->transform().localRotation(), sent);
}

TEST_F(CarTest, SurvivesItsObjectGoingInactiveAndBackAndLosingAWheel) {
  Car c = car();
  seconds(1);
  c.physics->move(0, 1, 0, 0);
  seconds(1);
  c.root->setActive(false);
  seconds(0.5f);
  // Back at the starting height, so the car drops onto its wheels afresh.
  c.root->transform().setPosition({0, 0.8f, 0});
  c.root->setActive(true);
  seconds(2);
  EXPECT_GT(c.physics->currentSpeed(), 20);
  EXPECT_EQ(c.physics->wheelsOnGround(), 4);
  // A wheel destroyed: the car sits down on its body, logged once, and nothing dangles.
  world.destroyImmediate(c.wheels[3]);
  // Switching the object off and on makes the car look for its wheels again, now with one missing.
  c.root->setActive(false);
  c.root->setActive(true);
  seconds(1);
  EXPECT_TRUE(tw_.log->contains("no wheelRearRight object"));
  // Three wheels remain, yet none counts: without the full set the car does not use its wheels.
  EXPECT_EQ(c.physics->wheelsOnGround(), 0);
  // Its Rigidbody gone, it drives nothing and holds nothing of the old body.
  world.destroyImmediate(c.body);
  seconds(0.5f);
  EXPECT_EQ(c.physics->wheelsOnGround(), 0);
  EXPECT_LT(c.physics->currentSpeed(), 0.01f);
}

TEST_F(CarTest, EngineSoundRisesWithSpeed) {
  Car c = car();
  auto* source = c.root->addComponent<AudioSource>();
  auto* sound = c.root->addComponent<EngineSound>();
  seconds(1);
  // At rest the pitch is at its low end, and the sound component copies it to the AudioSource on
  // the same object.
  EXPECT_NEAR(sound->pitch(), sound->lowPitch, 0.02f);
  EXPECT_FLOAT_EQ(source->pitch, sound->pitch());
  c.physics->move(0, 1, 0, 0);
  seconds(3);
  const float mid = sound->pitch();
  seconds(6);
  EXPECT_GT(mid, sound->lowPitch + 0.3f);
  EXPECT_GT(sound->pitch(), mid);
  // The small margin allows for float rounding at the top of the range.
  EXPECT_LE(sound->pitch(), sound->highPitch + 1e-4f);
  EXPECT_FLOAT_EQ(source->pitch, sound->pitch());
}

TEST_F(CarTest, WorldTearsDownWithCarsOnTheGroundAndMidDrive) {
  // The cars stand 5 m apart and stay in the world, so the fixture has to clean them up while they
  // are driving.
  for (int i = 0; i < 3; ++i) car({i * 5.0f, 0.8f, 0}).physics->move(0.3f, 1, 0, 0);
  seconds(2);
  // The fixture's world goes now, with the cars touching the ground.
}

}  // namespace
}  // namespace rf::test
