#include "schedule/OrderedBatch.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace amort {

namespace {

// Thrown out of a line's work when another thread has stopped the batch.
struct BatchStopped {};
// Thrown out of a line's work when a stop is requested before any of its record went out: the
// line's record is dropped, and its chunk ends with the records before it.
struct LineAbandoned {};

class OrderedBatch;
struct Chunk;

struct LineSpan {
    std::size_t offset = 0;
    std::size_t length = 0;
    LineInfo info;
};

// The records of a chunk: bytes the owner may write out early once the chunk's turn has come.
class ChunkRecord : public RecordBuffer {
public:
    ChunkRecord(OrderedBatch& batch, Chunk& chunk) : batch_(batch), chunk_(chunk) {}
    void rowDone() override;

private:
    OrderedBatch& batch_;
    Chunk& chunk_;
};

// A run of consecutive lines, taken by one thread and written in one piece when its turn comes.
// The chunks live in a ring and are reused, so that their buffers keep their room.
struct Chunk {
    explicit Chunk(OrderedBatch& batch) : record(batch, *this) {}

    // The chunk's contents; its place in the order is set under the batch's lock.
    void clear() {
        bytes.clear();
        lines.clear();
        record.text.clear();
        written = 0;
        failed = false;
        cutShort = false;
    }

    long sequence = -1;
    std::string bytes; // the lines, one after the other
    std::vector<LineSpan> lines;
    ChunkRecord record;
    std::size_t written = 0; // record bytes already written out early
    bool failed = false;
    bool streamedThisLine = false; // the line's record has begun to go out: it must be whole
    bool cutShort = false;         // a stop ended the chunk: the batch ends after its records
    bool ready = false;            // every line done: whoever holds the turn writes it
};

class OrderedBatch {
public:
    OrderedBatch(LineReader& reader, BatchOutlet& output, const BatchSetting& setting,
                 const LineWork& work)
        : reader_(reader), output_(output), setting_(setting), work_(work),
          window_(chunkSlots(setting)), mostLines_(std::max<std::size_t>(1, setting.linesPerChunk)),
          linesWanted_(std::min(mostLines_, firstChunkLines)) {
        chunks_.reserve(window_);
        for (std::size_t i = 0; i < window_; ++i) {
            chunks_.push_back(std::make_unique<Chunk>(*this));
        }
    }

    // One thread's part: chunks until the input ends or the batch stops.
    void work() {
        try {
            while (Chunk* chunk = takeChunk()) {
                workOn(*chunk);
                finish(*chunk);
            }
        } catch (const BatchStopped&) {
            // Another thread's failure stopped the batch; it is that failure that counts.
        } catch (...) {
            stop(std::current_exception());
        }
    }

    // From a row of a chunk's records: once they are long, they go out as soon as they may.
    void rowDone(Chunk& chunk) {
        if (stopping_.load(std::memory_order_relaxed)) {
            finishStreamedLine(chunk);
            return;
        }
        output_.rowMade();
        if (stopAsked() && !chunk.streamedThisLine) {
            throw LineAbandoned{};
        }
        if (chunk.record.text.size() < setting_.streamAbove) {
            return;
        }
        {
            std::unique_lock lock(mutex_);
            turnMoved_.wait(lock, [&] { return stopped_ || nextToWrite_ == chunk.sequence; });
            if (stopped_) {
                throw BatchStopped{};
            }
        }
        if (!chunk.streamedThisLine) {
            // Once a piece of the record is out, nothing may fail before its end: the rest of it
            // goes through this buffer, which never grows again.
            chunk.record.text.reserve(setting_.streamAbove + RecordBuffer::mostBetweenRows);
        }
        writeStreamed(chunk);
    }

    // The chunk holds the turn and is not ready: no other thread writes now.
    void writeStreamed(Chunk& chunk) {
        writeEarly(chunk, chunk.record.text.size());
        chunk.streamedThisLine = true;
    }

    // The first `length` bytes of the chunk's records; the chunk holds the turn.
    void writeEarly(Chunk& chunk, std::size_t length) {
        try {
            output_.write(std::string_view(chunk.record.text).substr(0, length));
        } catch (...) {
            outputRefused_ = true;
            throw;
        }
        chunk.written += length;
        chunk.record.text.erase(0, length);
    }

    // A failure elsewhere stopped the batch. A line whose record has begun to go out is listed to
    // its end and written, so that the output ends on a whole record; any other line stops here.
    // Its chunk still holds the turn, which no one else then takes.
    void finishStreamedLine(Chunk& chunk) {
        if (!chunk.streamedThisLine) {
            throw BatchStopped{};
        }
        if (chunk.record.text.size() >= setting_.streamAbove) {
            writeStreamed(chunk);
        }
    }

    // Stops every thread at once; the first failure is the one thrown to the caller.
    void stop(std::exception_ptr failure) {
        const std::lock_guard lock(mutex_);
        if (!failure_) {
            failure_ = std::move(failure);
        }
        stopped_ = true;
        stopping_.store(true, std::memory_order_relaxed);
        roomInWindow_.notify_all();
        turnMoved_.notify_all();
    }

    void rethrowFailure() const {
        if (failure_) {
            std::rethrow_exception(failure_);
        }
    }

    bool anyFailed() const { return anyFailed_; }
    bool stopped() const { return stopAsked(); }

private:
    // Lines of the first chunk, before anything is known of the records' length.
    static constexpr std::size_t firstChunkLines = 16;

    std::size_t slotOf(long sequence) const { return static_cast<std::size_t>(sequence) % window_; }
    Chunk& chunkOf(long sequence) { return *chunks_[slotOf(sequence)]; }

    bool stopAsked() const {
        return setting_.stopRequested != nullptr &&
               setting_.stopRequested->load(std::memory_order_relaxed);
    }

    // The chunk's lines in order, until a stop: the line being worked on then is dropped unless
    // its record has begun to go out, and the chunk ends with the records before it.
    void workOn(Chunk& chunk) {
        for (std::size_t next = 0;; ++next) {
            if (stopAsked()) {
                chunk.cutShort = true;
                return;
            }
            if (stopping_.load(std::memory_order_relaxed)) {
                endOnWholeRecords(chunk, chunk.record.text.size());
                throw BatchStopped{};
            }
            if (next == chunk.lines.size()) {
                return;
            }
            const LineSpan& line = chunk.lines[next];
            const BatchLine batchLine{
                std::string_view(chunk.bytes).substr(line.offset, line.length), line.info,
                slotOf(chunk.sequence)};
            const std::size_t recordStart = chunk.record.text.size();
            chunk.streamedThisLine = false;
            try {
                chunk.failed = work_(batchLine, chunk.record) || chunk.failed;
            } catch (const LineAbandoned&) {
                chunk.record.text.resize(recordStart);
                chunk.cutShort = true;
                return;
            } catch (...) {
                if (!chunk.streamedThisLine) {
                    // The line failed, or the batch stopped, before any of its record went out.
                    endOnWholeRecords(chunk, recordStart);
                }
                throw;
            }
        }
    }

    // The batch ends here. A chunk whose records have begun to go out holds the turn: the whole
    // records it has before `end` go out too, so that the output does not end inside a record
    // that went out in part (a long record before them, whose last piece is among them).
    void endOnWholeRecords(Chunk& chunk, std::size_t end) {
        if (chunk.written > 0 && !outputRefused_) {
            writeEarly(chunk, end);
        }
    }

    // The next chunk of lines, read in input order; null at the end or once stopped.
    Chunk* takeChunk() {
        const std::lock_guard reading(inputMutex_);
        if (inputEnded_ || stopAsked()) {
            return nullptr;
        }
        long sequence = 0;
        std::size_t linesWanted = 0;
        {
            std::unique_lock lock(mutex_);
            roomInWindow_.wait(lock, [&] {
                return stopped_ || nextChunk_ < nextToWrite_ + static_cast<long>(window_);
            });
            if (stopped_) {
                return nullptr;
            }
            sequence = nextChunk_++;
            linesWanted = linesWanted_;
            chunkOf(sequence).sequence = sequence;
            chunkOf(sequence).ready = false;
        }
        Chunk& chunk = chunkOf(sequence);
        chunk.clear();
        while (chunk.lines.size() < linesWanted && chunk.bytes.size() < setting_.chunkBytes) {
            // What has been read goes out when more would mean waiting for the input.
            if (stopAsked() || (!chunk.lines.empty() && !reader_.lineReady())) {
                break;
            }
            LineSpan line;
            line.offset = chunk.bytes.size();
            if (!reader_.next(chunk.bytes, line.info)) {
                inputEnded_ = true;
                break;
            }
            line.length = chunk.bytes.size() - line.offset;
            chunk.lines.push_back(line);
        }
        return &chunk;
    }

    void finish(Chunk& chunk) {
        std::unique_lock lock(mutex_);
        learnRecordLength(chunk);
        chunk.ready = true;
        if (chunk.sequence == nextToWrite_) {
            writeWhileInTurn(lock);
        }
    }

    // The chunks from the one in turn on, as long as they are ready. Only the thread that made
    // the chunk in turn ready gets here, so that one thread writes at a time. Once the batch has
    // stopped, only a chunk whose records have begun to go out is written: it ends them.
    void writeWhileInTurn(std::unique_lock<std::mutex>& lock) {
        for (;;) {
            Chunk& chunk = chunkOf(nextToWrite_);
            if (!chunk.ready || chunk.sequence != nextToWrite_ ||
                (stopped_ && chunk.written == 0)) {
                break;
            }
            lock.unlock();
            output_.write(chunk.record.text);
            output_.chunkDone(slotOf(nextToWrite_));
            lock.lock();
            chunk.ready = false;
            anyFailed_ = anyFailed_ || chunk.failed;
            ++nextToWrite_;
            if (chunk.cutShort) {
                // The records after it are not all there: the output ends here, on a whole one.
                stopped_ = true;
                stopping_.store(true, std::memory_order_relaxed);
            }
            roomInWindow_.notify_all();
            turnMoved_.notify_all();
        }
    }

    // Lines per chunk for about `chunkBytes` of records: few for long loans, many for short ones.
    void learnRecordLength(const Chunk& chunk) {
        if (chunk.lines.empty()) {
            return;
        }
        const std::size_t bytes = chunk.written + chunk.record.text.size();
        const std::size_t perLine = std::max<std::size_t>(1, bytes / chunk.lines.size());
        linesWanted_ = std::clamp<std::size_t>(setting_.chunkBytes / perLine, 1, mostLines_);
    }

    LineReader& reader_;
    BatchOutlet& output_;
    const BatchSetting& setting_;
    const LineWork& work_;
    const std::size_t window_; // chunks in flight at most
    const std::size_t mostLines_;
    std::vector<std::unique_ptr<Chunk>> chunks_;

    std::mutex inputMutex_; // held while a chunk is read: chunks are numbered in input order
    bool inputEnded_ = false;

    std::mutex mutex_;
    std::condition_variable roomInWindow_;
    std::condition_variable turnMoved_;
    long nextChunk_ = 0;
    long nextToWrite_ = 0;
    std::size_t linesWanted_;
    bool anyFailed_ = false;
    bool stopped_ = false;
    std::atomic<bool> stopping_{false}; // stopped_, read without the lock at every row
    // An early write failed: the output takes nothing more. Only the thread in turn writes early.
    bool outputRefused_ = false;
    std::exception_ptr failure_;
};

void ChunkRecord::rowDone() {
    batch_.rowDone(chunk_);
}

// The command line's outlet: the records straight to its output.
class SinkOutlet : public BatchOutlet {
public:
    explicit SinkOutlet(ByteSink& sink) : sink_(sink) {}
    void write(std::string_view records) override { sink_.write(records); }

private:
    ByteSink& sink_;
};

} // namespace

std::size_t chunkSlots(const BatchSetting& setting) {
    return std::max<std::size_t>(1, setting.chunksPerThread) *
           static_cast<std::size_t>(std::max(1, setting.threads));
}

BatchResult runOrdered(LineReader& lines, ByteSink& output, const BatchSetting& setting,
                       const LineWork& work) {
    SinkOutlet outlet(output);
    return runOrdered(lines, outlet, setting, work);
}

BatchResult runOrdered(LineReader& lines, BatchOutlet& outlet, const BatchSetting& setting,
                       const LineWork& work) {
    OrderedBatch batch(lines, outlet, setting, work);
    BatchResult result;
    result.threadsStarted = 1;
    {
        std::vector<std::jthread> helpers;
        helpers.reserve(static_cast<std::size_t>(std::max(0, setting.threads - 1)));
        try {
            for (int i = 1; i < setting.threads; ++i) {
                helpers.emplace_back([&batch] { batch.work(); });
                ++result.threadsStarted;
            }
        } catch (const std::system_error&) {
            // The system gives no more threads: those started, and this one, do the work.
        } catch (...) {
            batch.stop(std::current_exception());
        }
        batch.work();
    }
    batch.rethrowFailure();
    result.anyFailed = batch.anyFailed();
    result.stopped = batch.stopped();
    return result;
}

} // namespace amort
