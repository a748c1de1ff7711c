#include "platform/core/async_log_sink.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace rf {

// Shared with the writer thread, so a thread left behind at exit never outlives its state.
struct AsyncLogSink::State {
  std::shared_ptr<LogSink> target;
  std::string nombre;
  std::size_t capacity;
  std::mutex mutex;
  std::condition_variable hayTrabajo;
  std::condition_variable vacio;
  std::deque<std::string> cola;
  std::size_t sinInformar = 0;  // dropped since the last note
  std::size_t perdidas = 0;     // dropped in all
  bool escribiendo = false;
  bool parar = false;

  void correr() {
    std::unique_lock lock(mutex);
    for (;;) {
      hayTrabajo.wait(lock, [&] { return parar || !cola.empty() || sinInformar > 0; });
      if (cola.empty() && sinInformar == 0) return;  // stopping with nothing left
      std::deque<std::string> lote;
      lote.swap(cola);
      const std::size_t nota = sinInformar;
      sinInformar = 0;
      escribiendo = true;
      lock.unlock();
      for (const std::string& l : lote) target->write(l);
      if (nota > 0)
        target->write("log: " + std::to_string(nota) + " lines dropped: " + nombre + " was not keeping up");
      lock.lock();
      escribiendo = false;
      if (cola.empty() && sinInformar == 0) vacio.notify_all();
    }
  }
};

AsyncLogSink::AsyncLogSink(std::shared_ptr<LogSink> target, std::string nombre, std::size_t capacity)
    : state_(std::make_shared<State>()) {
  state_->target = std::move(target);
  state_->nombre = std::move(nombre);
  state_->capacity = capacity > 0 ? capacity : 1;
  escritor_ = std::thread([s = state_] { s->correr(); });
}

AsyncLogSink::~AsyncLogSink() {
  const bool vaciado = flush(drainLimit);
  {
    std::lock_guard lock(state_->mutex);
    state_->parar = true;
    state_->hayTrabajo.notify_all();
  }
  // A writer still stuck in its target keeps its own share of the state until the process ends.
  if (vaciado)
    escritor_.join();
  else
    escritor_.detach();
}

void AsyncLogSink::write(std::string_view line) {
  std::lock_guard lock(state_->mutex);
  if (state_->cola.size() >= state_->capacity) {
    ++state_->sinInformar;
    ++state_->perdidas;
    return;
  }
  state_->cola.emplace_back(line);
  state_->hayTrabajo.notify_one();
}

std::size_t AsyncLogSink::dropped() const {
  std::lock_guard lock(state_->mutex);
  return state_->perdidas;
}

bool AsyncLogSink::flush(std::chrono::milliseconds limit) const {
  std::unique_lock lock(state_->mutex);
  return state_->vacio.wait_for(lock, limit, [&] {
    return state_->cola.empty() && state_->sinInformar == 0 && !state_->escribiendo;
  });
}

}  // namespace rf
