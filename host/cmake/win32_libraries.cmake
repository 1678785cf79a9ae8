# Libraries of the Windows build: cross-built or restored by scripts/windows-deps, which
# writes the file that names their folders.
set(LINDVOR_THIRD_PARTY "" CACHE FILEPATH "Folders of the Windows libraries (written by scripts/windows-deps)")
if(NOT EXISTS "${LINDVOR_THIRD_PARTY}")
  message(FATAL_ERROR "Set LINDVOR_THIRD_PARTY to the file scripts/windows-deps writes (scripts/build-windows does).")
endif()
include(${LINDVOR_THIRD_PARTY})
# Their folders change with every new version or recipe, so they are set at every
# configure rather than searched for once and kept in the cache.
set(CURL_DIR ${LINDVOR_CURL_DIR}/lib/cmake/CURL CACHE PATH "" FORCE)
set(GTest_DIR ${LINDVOR_GTEST_DIR}/lib/cmake/GTest CACHE PATH "" FORCE)
set(ASIO_INCLUDE_DIR ${LINDVOR_HEADERS_DIR}/include CACHE PATH "" FORCE)

# Windows 7 is the oldest system a WebView2 runtime was made for.
add_compile_definitions(_WIN32_WINNT=0x0601)
# No MinGW runtime DLL beside the executable: everything is linked in.
add_link_options(-static)
set(LINDVOR_SOCKET_LIBRARIES ws2_32 mswsock)

find_package(CURL CONFIG REQUIRED)

foreach(part IN ITEMS decoder encoder)
  add_library(lindvor_brotli_${part} INTERFACE)
  target_include_directories(lindvor_brotli_${part} SYSTEM INTERFACE ${LINDVOR_BROTLI_DIR}/include)
endforeach()
target_link_libraries(lindvor_brotli_decoder INTERFACE
  ${LINDVOR_BROTLI_DIR}/lib/libbrotlidec-static.a ${LINDVOR_BROTLI_DIR}/lib/libbrotlicommon-static.a)
target_link_libraries(lindvor_brotli_encoder INTERFACE
  ${LINDVOR_BROTLI_DIR}/lib/libbrotlienc-static.a ${LINDVOR_BROTLI_DIR}/lib/libbrotlicommon-static.a)

# Debian's headers, copied as they are: the whole /usr/include must not come before MinGW's.
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${LINDVOR_HEADERS_DIR}/include)

# The SDK's headers and the x64 loader, which ships beside the executable.
add_library(lindvor_webview2 SHARED IMPORTED)
set_target_properties(lindvor_webview2 PROPERTIES
  IMPORTED_LOCATION ${LINDVOR_WEBVIEW2_DIR}/x64/WebView2Loader.dll
  IMPORTED_IMPLIB ${LINDVOR_WEBVIEW2_DIR}/x64/WebView2Loader.dll.lib)
# WebView2.h includes "EventToken.h", which MinGW ships in lower case; Windows' file
# systems do not tell the two apart, this one does.
set(LINDVOR_WEBVIEW2_COMPAT ${CMAKE_BINARY_DIR}/webview2-compat)
# Written only when its text changes: a new time stamp would rebuild everything that
# includes WebView2.h at every configure.
file(CONFIGURE OUTPUT ${LINDVOR_WEBVIEW2_COMPAT}/EventToken.h CONTENT "#include <eventtoken.h>\n")
target_include_directories(lindvor_webview2 SYSTEM INTERFACE ${LINDVOR_WEBVIEW2_DIR}/include ${LINDVOR_WEBVIEW2_COMPAT})

if(LINDVOR_BUILD_TESTS)
  # The download tests' local HTTP(S) server: cpp-httplib header-only over OpenSSL,
  # both linked into the test executable only.
  add_library(lindvor_test_server INTERFACE)
  target_include_directories(lindvor_test_server SYSTEM INTERFACE
    ${LINDVOR_HTTPLIB_DIR}/include ${LINDVOR_OPENSSL_DIR}/include)
  target_compile_definitions(lindvor_test_server INTERFACE CPPHTTPLIB_OPENSSL_SUPPORT)
  target_link_libraries(lindvor_test_server INTERFACE
    ${LINDVOR_OPENSSL_DIR}/lib/libssl.a ${LINDVOR_OPENSSL_DIR}/lib/libcrypto.a crypt32 ws2_32)
endif()
