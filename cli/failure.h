// What stops a run of kudrnej: a refused input, or a failed read or write.
#pragma once

#include <stdexcept>

namespace roz::cli {

// A refused input or a failed read or write; what() is the message after "kudrnej: ".
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A write to a pipe whose reading end is closed (EPIPE), as when the output
// goes to `head`: not reported, the run ends as a filter killed by SIGPIPE.
class OutputClosed : public Failure {
public:
    OutputClosed() : Failure("write error: Broken pipe") {}
};

}  // namespace roz::cli
