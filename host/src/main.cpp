// The executable's entry. The program reads no arguments of its own.

#include "src/lib/process_entry.hpp"
#include "src/lib/run_host.hpp"

namespace {

void host_main() { lindvor::run_host(); }

}  // namespace

int main(int argc, char** argv) { return lindvor::process_entry(argc, argv, &host_main); }
