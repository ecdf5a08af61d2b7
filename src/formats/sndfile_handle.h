#pragma once
#include <sndfile.h>

#include <memory>

// An open libsndfile file, closed when it goes.
struct TSndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
using TSndFile = std::unique_ptr<SNDFILE, TSndFileCloser>;
