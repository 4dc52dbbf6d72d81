/*
 * Runs jobs on worker threads while the calling thread alone writes out their messages. Workers
 * take job numbers from a shared counter and collect each job's messages in its slot; the calling
 * thread walks the slots in order, writes the text of a finished one and calls done for it. One
 * lock guards the counter, the slots' contents and the list of running jobs, and a condition
 * variable announces finished jobs. With one worker none of this is set up.
 */
#include "tools/stamp/run/ParallelJobs.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "tools/stamp/util/Console.h"

namespace {

constexpr size_t kNoJob = static_cast<size_t>(-1);
constexpr DWORD kRedrawMilliseconds = 250;
// The plug-in, GDI+ and the frame pump's buffers on a worker's stack, with room
// to spare; only reserved, not committed.
constexpr SIZE_T kWorkerStackBytes = 16u << 20;

// Takes a job's error output while RouteErr points to it. Messages add up, while a progress line
// replaces the one before; neither wakes the calling thread, which looks at progress when it
// redraws and takes messages only from a finished job.
class CJobSlot : public CErrSink {
public:
    explicit CJobSlot(SRWLOCK* lock) : lock_(lock) {}
    void Write(const std::string& utf8) override {
        AcquireSRWLockExclusive(lock_);
        held += utf8;
        ReleaseSRWLockExclusive(lock_);
    }
    void Progress(const std::string& line) override {
        AcquireSRWLockExclusive(lock_);
        progress = line;
        ReleaseSRWLockExclusive(lock_);
    }

    // Under the pool's lock.
    std::string held;
    std::string progress;
    bool finished = false;

private:
    SRWLOCK* lock_;
};

struct Pool {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
    size_t next = 0;  // the next job to be taken
    // Filled before the first thread starts and not resized afterwards, so a worker may look up
    // its slot without the lock.
    std::vector<std::unique_ptr<CJobSlot>> slots;
    std::vector<size_t> running;  // each worker's job, or kNoJob
    const std::function<void(size_t, unsigned)>* work = nullptr;
};

struct WorkerStart {
    Pool* pool;
    unsigned worker;
};

DWORD WINAPI RunWorker(void* parameter) {
    const WorkerStart start = *static_cast<WorkerStart*>(parameter);
    Pool& pool = *start.pool;
    for (;;) {
        AcquireSRWLockExclusive(&pool.lock);
        if (pool.next == pool.slots.size()) {
            ReleaseSRWLockExclusive(&pool.lock);
            return 0;
        }
        const size_t job = pool.next++;
        pool.running[start.worker] = job;
        ReleaseSRWLockExclusive(&pool.lock);

        RouteErr(pool.slots[job].get());
        (*pool.work)(job, start.worker);
        // Comes before finished is set, because from then on the calling thread may move the held
        // text out and nothing more may be added to it.
        RouteErr(nullptr);

        AcquireSRWLockExclusive(&pool.lock);
        pool.slots[job]->finished = true;
        pool.slots[job]->progress.clear();
        pool.running[start.worker] = kNoJob;
        ReleaseSRWLockExclusive(&pool.lock);
        WakeAllConditionVariable(&pool.changed);
    }
}

// The lines below the messages on a terminal, drawn over themselves: written
// from the start of the line, the cursor then put back where they begin, so
// that the next message or drawing takes their place.
class CProgressBoard {
public:
    void Draw(const std::vector<std::string>& lines) {
        HANDLE stream = GetStdHandle(STD_ERROR_HANDLE);
        CONSOLE_SCREEN_BUFFER_INFO info;
        if (!GetConsoleScreenBufferInfo(stream, &info) || info.dwSize.X < 2) return;
        const size_t width = static_cast<size_t>(info.dwSize.X) - 1;  // the last column would wrap
        // Covers the previous drawing too, so that a shorter one blanks the rest: after 4 lines, a
        // drawing of 2 writes 2 more lines of spaces.
        const size_t count = lines.size() > shown_ ? lines.size() : shown_;
        if (count == 0) return;
        std::string text;
        for (size_t i = 0; i < count; ++i) {
            std::string line = i < lines.size() ? lines[i] : std::string();
            line.resize(width, ' ');  // plain ASCII: a byte a column
            text += (i ? "\n" : "") + line;
        }
        WriteErr("\r" + text);
        if (GetConsoleScreenBufferInfo(stream, &info)) {
            // The row is read after writing, since the text may have scrolled the buffer: 3 lines
            // ending on row 12 put the cursor back on row 10.
            const SHORT up = static_cast<SHORT>(count - 1);
            SetConsoleCursorPosition(stream, COORD{0, static_cast<SHORT>(info.dwCursorPosition.Y - up)});
        }
        shown_ = lines.size();
    }
    void Clear() {
        if (shown_) Draw(std::vector<std::string>());
        shown_ = 0;
    }

private:
    size_t shown_ = 0;  // lines drawn and not yet cleared
};

// The caller must hold the pool's lock. done counts released jobs, so one that finished behind a
// slower earlier job is in neither number: with job 0 running and jobs 1 and 2 finished, the line
// says 0 of 3 done, 1 running.
std::vector<std::string> BoardLines(const Pool& pool, size_t done) {
    std::vector<std::string> lines;
    for (size_t job : pool.running) {
        if (job != kNoJob && !pool.slots[job]->progress.empty()) lines.push_back(pool.slots[job]->progress);
    }
    size_t running = 0;
    for (size_t job : pool.running) running += job != kNoJob;
    lines.push_back("inputs: " + std::to_string(done) + " of " + std::to_string(pool.slots.size()) + " done, " +
                    std::to_string(running) + " running");
    return lines;
}

}  // namespace

void RunInParallel(size_t jobs, unsigned workers, bool showProgress,
                   const std::function<void(size_t job, unsigned worker)>& work,
                   const std::function<void(size_t job)>& done) {
    if (workers > jobs) workers = static_cast<unsigned>(jobs);
    if (workers <= 1) {
        for (size_t job = 0; job < jobs; ++job) {
            work(job, 0);
            done(job);
        }
        return;
    }
    Pool pool;
    pool.work = &work;
    pool.running.assign(workers, kNoJob);
    for (size_t job = 0; job < jobs; ++job) pool.slots.push_back(std::make_unique<CJobSlot>(&pool.lock));
    // Sized once, as the threads are given pointers into it.
    std::vector<WorkerStart> starts(workers);
    std::vector<HANDLE> threads;
    for (unsigned worker = 0; worker < workers; ++worker) {
        starts[worker] = WorkerStart{&pool, worker};
        HANDLE thread = CreateThread(nullptr, kWorkerStackBytes, RunWorker, &starts[worker],
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
        if (thread) threads.push_back(thread);
    }
    if (threads.empty()) {
        // No thread to be had: the jobs still run, one after another.
        RunWorker(&starts[0]);
    }

    CProgressBoard board;
    size_t released = 0;
    AcquireSRWLockExclusive(&pool.lock);
    // The lock is held at the top of each turn and given up for writing, drawing, done and
    // sleeping, so that a slow console does not hold up the workers.
    while (released < jobs) {
        if (pool.slots[released]->finished) {
            const std::string held = std::move(pool.slots[released]->held);
            ReleaseSRWLockExclusive(&pool.lock);
            board.Clear();
            WriteErr(held);
            done(released);
            ++released;
            AcquireSRWLockExclusive(&pool.lock);
            continue;
        }
        if (showProgress) {
            const std::vector<std::string> lines = BoardLines(pool, released);
            ReleaseSRWLockExclusive(&pool.lock);
            board.Draw(lines);
            AcquireSRWLockExclusive(&pool.lock);
        }
        // Without progress the lock is kept from the check of finished to the sleep, so no wake-up
        // is missed and the wait needs no time limit. Drawing gives the lock up in between; there
        // the timeout bounds the delay.
        SleepConditionVariableSRW(&pool.changed, &pool.lock, showProgress ? kRedrawMilliseconds : INFINITE, 0);
    }
    ReleaseSRWLockExclusive(&pool.lock);
    board.Clear();
    // The worker that finished last may still be using the lock and the condition variable, which
    // live on this stack, so the threads must end before the pool does.
    for (HANDLE thread : threads) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
}
