# Libraries of the Linux build, from Debian's packages (scripts/setup).
find_package(PkgConfig REQUIRED)
pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
pkg_check_modules(BROTLI_DECODER REQUIRED IMPORTED_TARGET libbrotlidec)
pkg_check_modules(BROTLI_ENCODER REQUIRED IMPORTED_TARGET libbrotlienc)
add_library(lindvor_brotli_decoder ALIAS PkgConfig::BROTLI_DECODER)
add_library(lindvor_brotli_encoder ALIAS PkgConfig::BROTLI_ENCODER)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3.10 REQUIRED)

if(LINDVOR_BUILD_TESTS)
  # The download tests run a real local HTTP(S) server; Debian ships cpp-httplib compiled,
  # with OpenSSL support. The tests make their certificates with OpenSSL too.
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  find_package(OpenSSL 3 REQUIRED)
  add_library(lindvor_test_server INTERFACE)
  target_link_libraries(lindvor_test_server INTERFACE PkgConfig::HTTPLIB OpenSSL::Crypto)
endif()
