#pragma once
// The song lock: one re-entrant lock over the song model, play positions, pattern lists
// and voices. It can be waited for with a time-out, so the mix thread can give up when
// told to end.
#include <mutex>

using TSongMutex = std::recursive_timed_mutex;
using TSongLock = std::lock_guard<TSongMutex>;
