# Writes OUTPUT, a C++ source that defines compiled_in_ca_bundle() with the bytes of INPUT.
# Run as: cmake -DINPUT=<pem> -DOUTPUT=<cpp> -P embed_ca_bundle.cmake
file(READ "${INPUT}" pem_hex HEX)
string(LENGTH "${pem_hex}" hex_length)
if(hex_length EQUAL 0)
  message(FATAL_ERROR "CA bundle ${INPUT} is empty")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," pem_bytes "${pem_hex}")
string(REGEX REPLACE "(('\\\\x[0-9a-f][0-9a-f]',){16})" "\\1\n" pem_bytes "${pem_bytes}")
file(WRITE "${OUTPUT}.tmp" "// Generated from ${INPUT}; do not edit.
#include \"src/lib/ca_bundle.hpp\"

namespace lindvor::host {
namespace {
constexpr char bundle[] = {
${pem_bytes}
};
}  // namespace

std::string_view compiled_in_ca_bundle() { return {bundle, sizeof bundle}; }

}  // namespace lindvor::host
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
