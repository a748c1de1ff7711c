// The log's writer thread: a stuck output never holds up the writer of a line, overflowing
// lines are dropped and counted in a note, and order holds for what does get through.
#include "platform/core/async_log_sink.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace rf {
namespace {

// An output that stops at its first line until released, like a pipe nobody reads.
struct SalidaAtascada : LogSink {
  std::mutex m;
  std::condition_variable cv;
  bool dentro = false;
  bool suelta = false;
  std::vector<std::string> lineas;

  void write(std::string_view line) override {
    std::unique_lock lock(m);
    dentro = true;
    cv.notify_all();
    cv.wait(lock, [&] { return suelta; });
    lineas.emplace_back(line);
  }
  void esperarDentro() {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return dentro; });
  }
  void soltar() {
    std::lock_guard lock(m);
    suelta = true;
    cv.notify_all();
  }
  std::vector<std::string> leidas() {
    std::lock_guard lock(m);
    return lineas;
  }
};

TEST(AsyncLogSink, AStuckOutputCostsLinesNotTheWriterAndTheNoteSaysHowMany) {
  auto salida = std::make_shared<SalidaAtascada>();
  AsyncLogSink sink(salida, "standard output", 4);
  sink.write("primera");
  salida->esperarDentro();  // the writer thread is now stuck on "primera"
  for (int i = 0; i < 10; ++i) sink.write("linea " + std::to_string(i));  // returns at once
  EXPECT_EQ(sink.dropped(), 6u);

  salida->soltar();
  ASSERT_TRUE(sink.flush(std::chrono::seconds(10)));
  EXPECT_EQ(salida->leidas(), (std::vector<std::string>{"primera", "linea 0", "linea 1", "linea 2", "linea 3",
                                                         "log: 6 lines dropped: standard output was not keeping up"}));
  // Once the output reads again, lines go through and no new note follows.
  sink.write("despues");
  ASSERT_TRUE(sink.flush(std::chrono::seconds(10)));
  EXPECT_EQ(salida->leidas().back(), "despues");
  EXPECT_EQ(salida->leidas().size(), 7u);
  EXPECT_EQ(sink.dropped(), 6u);
}

TEST(AsyncLogSink, TheEndWritesWhatIsQueuedButGivesUpOnAnOutputThatNeverReads) {
  auto lenta = std::make_shared<SalidaAtascada>();
  lenta->soltar();
  {
    AsyncLogSink sink(lenta, "the log file");
    for (int i = 0; i < 100; ++i) sink.write(std::to_string(i));
  }
  ASSERT_EQ(lenta->leidas().size(), 100u);  // every line written before the sink went
  EXPECT_EQ(lenta->leidas().back(), "99");

  auto atascada = std::make_shared<SalidaAtascada>();
  {
    AsyncLogSink sink(atascada, "standard output");
    sink.drainLimit = std::chrono::milliseconds(50);
    sink.write("nunca");
    atascada->esperarDentro();
  }  // returns although the output is still stuck
  atascada->soltar();  // the thread left behind finishes on its own
}

}  // namespace
}  // namespace rf
