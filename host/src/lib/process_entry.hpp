#pragma once

namespace lindvor {

// Runs `host_main` and turns its outcome into the exit code: 0 when it returns,
// 101 after writing the message of a start-up fault to standard error. The
// arguments are not read.
[[nodiscard]] int process_entry(int argc, char** argv, void (*host_main)());

}  // namespace lindvor
