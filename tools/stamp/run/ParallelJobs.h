// Jobs side by side: up to a given number at a time on threads of their own,
// taken in the order given. What a job writes to the error stream is held back
// and written whole, job after job in the order given, by the calling thread
// alone, so that a file or a pipe receives exactly what one job after another
// would have written. On a terminal the calling thread also keeps a line for
// each running job's progress and one for the total below the messages.
#pragma once

#include <cstddef>
#include <functional>

// work(job, worker) runs on a worker thread (worker < workers); done(job) on the
// calling thread, in job order, once the job's messages are out. With one
// worker both run on the calling thread, one job after another, and messages go
// out as they come.
void RunInParallel(size_t jobs, unsigned workers, bool showProgress,
                   const std::function<void(size_t job, unsigned worker)>& work,
                   const std::function<void(size_t job)>& done);
