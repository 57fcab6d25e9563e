#include "event.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>

#include <fmt/format.h>

#include "tui/input.h"

namespace quillet {

// An unbounded first-in first-out channel between the input thread and the main loop.
class EventChannel {
public:
    // False once the receiver is gone: the sender should stop.
    bool send(const AppEvent& event) {
        {
            std::lock_guard lock(mutex_);
            if (receiver_gone_) return false;
            queue_.push_back(event);
        }
        ready_.notify_one();
        return true;
    }

    // Waits until an event is there, the sender is gone, or `until` passes.
    template <class Deadline>
    std::optional<Result<AppEvent>> receive(const Deadline& until) {
        std::unique_lock lock(mutex_);
        auto have = [&] { return !queue_.empty() || sender_gone_; };
        if (!until(lock, ready_, have)) return std::nullopt;
        if (queue_.empty()) {
            if (!failure_) return Result<AppEvent>(Error("Event channel closed"));
            Error error(fmt::format("the input thread failed: {}", *failure_));
            error.context("Event channel closed");
            return Result<AppEvent>(std::move(error));
        }
        AppEvent event = queue_.front();
        queue_.pop_front();
        return Result<AppEvent>(event);
    }

    // `failure`: why the sender ended early, when it did.
    void close_sender(std::optional<std::string> failure = std::nullopt) {
        {
            std::lock_guard lock(mutex_);
            sender_gone_ = true;
            failure_ = std::move(failure);
        }
        ready_.notify_all();
    }

    void close_receiver() {
        {
            std::lock_guard lock(mutex_);
            receiver_gone_ = true;
        }
        stop_.notify_all();
    }

    // Sleeps for `period` unless the receiver goes first; false when it went.
    bool sleep_unless_closed(std::chrono::milliseconds period) {
        std::unique_lock lock(mutex_);
        return !stop_.wait_for(lock, period, [&] { return receiver_gone_; });
    }

    bool receiver_gone() {
        std::lock_guard lock(mutex_);
        return receiver_gone_;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_;
    std::condition_variable stop_;
    std::deque<AppEvent> queue_;
    bool sender_gone_ = false;
    bool receiver_gone_ = false;
    std::optional<std::string> failure_;
};

struct EventHandler::Impl {
    EventChannel channel;
    std::unique_ptr<tui::InputReader> reader;
    tui::Waker waker;
    std::thread thread;
};

namespace {

void run_input(EventChannel& channel, tui::InputReader& reader, std::chrono::milliseconds tick) {
    using Poll = tui::InputReader::PollResult;
    for (;;) {
        bool sent = true;
        switch (reader.poll(tick)) {
            case Poll::Timeout:
                sent = channel.send(AppEvent::tick());
                break;
            case Poll::Error:
                // A broken terminal fails every poll at once: wait the tick out so the
                // loop gets ticks at the usual pace instead of a flood.
                if (!channel.sleep_unless_closed(tick)) return;
                sent = channel.send(AppEvent::tick());
                break;
            case Poll::Woken:
                if (channel.receiver_gone()) return;
                break;
            case Poll::Ready:
                if (std::optional<tui::Event> event = reader.read()) {
                    if (const auto* key = std::get_if<tui::KeyEvent>(&*event)) {
                        sent = channel.send(AppEvent::key_event(*key));
                    } else if (auto* paste = std::get_if<tui::PasteEvent>(&*event)) {
                        sent = channel.send(AppEvent::paste(std::move(paste->text)));
                    } else {
                        sent = channel.send(AppEvent::resize());
                    }
                }
                break;
        }
        if (!sent) return;
    }
}

}  // namespace

EventHandler::EventHandler(std::chrono::milliseconds tick, int input_fd) : impl_(std::make_unique<Impl>()) {
    impl_->reader = std::make_unique<tui::InputReader>(input_fd);
    impl_->waker = impl_->reader->waker();
    tui::InputReader* reader = impl_->reader.get();
    start([reader, tick](EventChannel& channel) { run_input(channel, *reader, tick); });
}

EventHandler::EventHandler(InputLoop loop) : impl_(std::make_unique<Impl>()) {
    start([loop = std::move(loop)](EventChannel& channel) {
        loop([&channel](const AppEvent& event) { return channel.send(event); });
    });
}

void EventHandler::start(std::function<void(EventChannel&)> body) {
    Impl* impl = impl_.get();
    impl_->thread = std::thread([impl, body = std::move(body)] {
        // An exception must not escape the thread (that is std::terminate, with the
        // terminal left raw): it closes the channel, and the main loop reports it.
        std::optional<std::string> failure;
        try {
            body(impl->channel);
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "an exception of unknown type";
        }
        impl->channel.close_sender(std::move(failure));
    });
}

EventHandler::~EventHandler() {
    impl_->channel.close_receiver();
    impl_->waker.wake();
    impl_->thread.join();
}

Result<AppEvent> EventHandler::next() {
    auto forever = [](std::unique_lock<std::mutex>& lock, std::condition_variable& cv, auto pred) {
        cv.wait(lock, pred);
        return true;
    };
    return *impl_->channel.receive(forever);
}

std::optional<Result<AppEvent>> EventHandler::next_within(std::chrono::milliseconds timeout) {
    auto bounded = [timeout](std::unique_lock<std::mutex>& lock, std::condition_variable& cv, auto pred) {
        return cv.wait_for(lock, timeout, pred);
    };
    return impl_->channel.receive(bounded);
}

}  // namespace quillet
