// Turns in input order for jobs that run side by side: a step whose outcome
// depends on the jobs before it (names that make way for earlier inputs'
// outputs) is taken by job k only once every earlier job has had its turn or
// passed it, so that it comes out as when the jobs run one after another.
#pragma once

#include <windows.h>

#include <cstddef>
#include <vector>

class CInputTurns {
public:
    explicit CInputTurns(size_t jobs) : passed_(jobs, false) {}
    CInputTurns(const CInputTurns&) = delete;
    CInputTurns& operator=(const CInputTurns&) = delete;

    // Returns once every job before this one has passed.
    void Wait(size_t job);
    // This job's turn is over (or it needs none); passing twice does nothing.
    void Pass(size_t job);

private:
    SRWLOCK lock_ = SRWLOCK_INIT;
    CONDITION_VARIABLE changed_ = CONDITION_VARIABLE_INIT;
    std::vector<bool> passed_;
    size_t next_ = 0;  // the first job that has not passed
};

// One job's turn: passed when the owner goes, however the job ends.
class CInputTurn {
public:
    CInputTurn(CInputTurns* turns, size_t job) : turns_(turns), job_(job) {}
    ~CInputTurn() { Pass(); }
    CInputTurn(const CInputTurn&) = delete;
    CInputTurn& operator=(const CInputTurn&) = delete;

    void Take() { turns_->Wait(job_); }
    void Pass() { turns_->Pass(job_); }

private:
    CInputTurns* turns_;
    size_t job_;
};
