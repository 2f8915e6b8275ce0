#pragma once
// A print spooler in memory for QueuePrinterPort's tests: jobs keep their bytes, and a gate can
// hold a job's calls for as long as a test wants, as a printer that takes no data does.

#include "console/printing/PrintQueues.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace amort {

// Closed, it holds every call that reaches it until it is opened.
class Gate {
public:
    void close() {
        const std::scoped_lock lock(mutex_);
        open_ = false;
    }
    void open() {
        const std::scoped_lock lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }
    void pass() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [this] { return open_; });
    }

private:
    std::mutex mutex_; // guards open_
    std::condition_variable opened_;
    bool open_ = true;
};

// What happened to one job; shared with the test, which reads it once the port is done with it.
struct JobRecord {
    std::string printer;
    bool raw = false;
    std::string bytes;
    bool finished = false;
    bool cancelled = false;
    bool released = false; // the job object was destroyed
};

struct FakeSpooler {
    std::mutex mutex; // guards everything below: the port's threads and the test read it
    std::optional<std::string> defaultPrinter;
    std::vector<std::string> printers;
    std::vector<std::shared_ptr<JobRecord>> jobs;
    Gate writes;                             // every write passes it first
    Gate finishes;                           // every finish passes it first
    std::optional<std::string> writeFailure; // the reason every write fails with
    std::optional<std::string> finishFailure;
    std::size_t takenBeforeFailure = 0;
};

class FakeJob : public QueueJob {
public:
    FakeJob(std::shared_ptr<FakeSpooler> spooler, std::shared_ptr<JobRecord> record)
        : spooler_(std::move(spooler)), record_(std::move(record)) {}
    ~FakeJob() override {
        const std::scoped_lock lock(spooler_->mutex);
        record_->released = true;
    }
    FakeJob(const FakeJob&) = delete;
    FakeJob& operator=(const FakeJob&) = delete;

    QueueAnswer write(std::span<const std::uint8_t> bytes,
                      std::atomic<std::size_t>& taken) override {
        spooler_->writes.pass();
        const std::scoped_lock lock(spooler_->mutex);
        if (spooler_->writeFailure) {
            const std::size_t part = std::min(bytes.size(), spooler_->takenBeforeFailure);
            record_->bytes.append(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(part));
            taken += part;
            return {QueueAnswer::Result::failed, *spooler_->writeFailure};
        }
        record_->bytes.append(bytes.begin(), bytes.end());
        taken += bytes.size();
        return {};
    }
    QueueAnswer finish() override {
        spooler_->finishes.pass();
        const std::scoped_lock lock(spooler_->mutex);
        if (spooler_->finishFailure) {
            return {QueueAnswer::Result::failed, *spooler_->finishFailure};
        }
        record_->finished = true;
        return {};
    }
    void cancel() override {
        const std::scoped_lock lock(spooler_->mutex);
        record_->cancelled = true;
    }
    std::string receipt() const override { return "job on " + record_->printer; }

private:
    std::shared_ptr<FakeSpooler> spooler_;
    std::shared_ptr<JobRecord> record_;
};

class FakePrintQueues : public PrintQueues {
public:
    explicit FakePrintQueues(std::shared_ptr<FakeSpooler> spooler) : spooler_(std::move(spooler)) {}

    std::optional<std::string> defaultPrinter() override {
        const std::scoped_lock lock(spooler_->mutex);
        return spooler_->defaultPrinter;
    }
    bool printerExists(const std::string& printer) override {
        const std::scoped_lock lock(spooler_->mutex);
        return std::find(spooler_->printers.begin(), spooler_->printers.end(), printer) !=
               spooler_->printers.end();
    }
    StartedJob startJob(const std::string& printer, const std::string& /*title*/,
                        bool raw) override {
        if (!printerExists(printer)) {
            return {nullptr, {QueueAnswer::Result::noSuchPrinter, printer + ": gone"}};
        }
        auto record = std::make_shared<JobRecord>();
        record->printer = printer;
        record->raw = raw;
        const std::scoped_lock lock(spooler_->mutex);
        spooler_->jobs.push_back(record);
        return {std::make_shared<FakeJob>(spooler_, record), {}};
    }

private:
    std::shared_ptr<FakeSpooler> spooler_;
};

} // namespace amort
