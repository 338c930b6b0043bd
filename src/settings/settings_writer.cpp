#include "settings/settings_writer.h"

#include <condition_variable>
#include <mutex>

#include <fmt/format.h>

#include "base/log.h"
#include "platform/process.h"
#include "settings/settings_store.h"

namespace orvessa {

// What the writer thread and the event loop share.
struct SettingsWriterShared {
  std::mutex mutex;               // guards `done`; taken by the writer thread and the main thread
  std::condition_variable ended;  // notified whenever `done` rises
  uint64_t done = 0;              // the newest save that ended
  Sender<SaveOutcome> answers;    // copied by the writer thread; set before it starts
  KnownSettingsFile known;        // for saves made on the main thread when no writer thread could start
};

namespace {

Status locked_save(const SettingsSnapshot& snapshot, KnownSettingsFile& known) {
  std::lock_guard lock(settings_save_lock());
  return save_settings_file(snapshot, known);
}

// Ends save `number`: its answer goes out, then a waiting event loop hears of it.
void finish(SettingsWriterShared& w, uint64_t number, const Status& saved) {
  w.answers.send({number, saved ? std::nullopt : std::optional(saved.error())});
  {
    std::lock_guard lock(w.mutex);
    w.done = number;
  }
  w.ended.notify_all();
}

// The writer thread's body, until the event loop's end of the queue is gone.
// It takes only the newest save waiting: that one holds everything the older
// ones would have written.
void write_saves(Receiver<SaveRequest> queue, std::shared_ptr<SettingsWriterShared> shared,
                 KnownSettingsFile known) {
  while (std::optional<SaveRequest> r = queue.recv_newest()) {
    const Status saved = locked_save(r->snapshot, known);
    finish(*shared, r->number, saved);
  }
}

}  // namespace

std::timed_mutex& settings_save_lock() {
  static std::timed_mutex& lock = *new std::timed_mutex;
  return lock;
}

SettingsSaves::SettingsSaves(SettingsSaves&& other) noexcept
    : shared_(std::move(other.shared_)),
      requests_(std::move(other.requests_)),
      outcomes_(std::move(other.outcomes_)),
      notes_(std::move(other.notes_)),
      seed_(std::move(other.seed_)),
      asked_(other.asked_),
      taken_(other.taken_) {}

SettingsSaves::~SettingsSaves() { wait(); }

SettingsSaves& SettingsSaves::operator=(SettingsSaves&& other) noexcept {
  if (this != &other) {
    wait();
    shared_ = std::move(other.shared_);
    requests_ = std::move(other.requests_);
    outcomes_ = std::move(other.outcomes_);
    notes_ = std::move(other.notes_);
    seed_ = std::move(other.seed_);
    asked_ = other.asked_;
    taken_ = other.taken_;
  }
  return *this;
}

void SettingsSaves::ask(SettingsSnapshot snapshot, std::optional<SaveNote> note) {
  const uint64_t number = ++asked_;
  if (note) notes_.emplace_back(number, std::move(*note));
  if (!shared_) {
    shared_ = std::make_shared<SettingsWriterShared>();
    shared_->known = seed_;
    auto [answers, outcomes] = make_channel<SaveOutcome>();
    shared_->answers = std::move(answers);
    outcomes_ = std::move(outcomes);
  }
  if (requests_.receiver_closed()) {
    auto [requests, queue] = make_channel<SaveRequest>();
    // A thread's body is copied, and a queue's receiving end cannot be.
    auto receiver = std::make_shared<Receiver<SaveRequest>>(std::move(queue));
    const Status started =
        platform::try_spawn_named_thread("settings-writer", [receiver, shared = shared_, known = seed_] {
          write_saves(std::move(*receiver), shared, known);
        });
    if (started) requests_ = std::move(requests);
    else log::warn("orvessa::sim", "settings are saved on the main thread: {}", started.error());
  }
  if (requests_.send({number, snapshot})) return;  // a copy: the lists are shared, not copied
  // No writer thread: the save is made here and now.
  finish(*shared_, number, locked_save(snapshot, shared_->known));
}

void SettingsSaves::wait() {
  if (!shared_) return;
  std::unique_lock lock(shared_->mutex);
  shared_->ended.wait(lock, [&] { return shared_->done >= asked_; });
}

std::optional<bool> SettingsSaves::take(StatusMessage& status) {
  std::optional<bool> newest;
  if (!outcomes_.valid()) return newest;  // nothing asked yet
  for (Polled<SaveOutcome> p = outcomes_.try_recv(); p.value; p = outcomes_.try_recv()) {
    const SaveOutcome& o = *p.value;
    taken_ = o.up_to;
    newest = !o.failure;
    if (o.failure) log_settings_save_failure(*o.failure);
    bool noted = false;
    for (; !notes_.empty() && notes_.front().first <= o.up_to; notes_.pop_front()) {
      const SaveNote& note = notes_.front().second;
      if (o.failure) status.show(note.failed, note.failed_seconds);
      else status.show(note.saved, note.saved_seconds);
      noted = true;
    }
    if (o.failure && !noted) status.show(std::string(SETTINGS_SAVE_FAILED_TEXT), SETTINGS_SAVE_FAILED_SECONDS);
  }
  return newest;
}

Status save_closing_snapshot() {
  const std::shared_ptr<const SettingsSnapshot> snapshot = CLOSING_SAVE.get();
  if (!snapshot) return {};
  std::unique_lock lock(settings_save_lock(), std::defer_lock);
  if (!lock.try_lock_for(CLOSING_SAVE_WAIT))
    return fail(fmt::format("an earlier save of the file was still under way after {} ms", CLOSING_SAVE_WAIT.count()));
  KnownSettingsFile known;
  Status saved = save_settings_file(*snapshot, known);
  // Kept until the process ends: a save the main thread asked for meanwhile
  // must not replace this one, nor be cut off half-way.
  lock.release();
  return saved;
}

}  // namespace orvessa
