# Compiles the Debian CA bundle (package ca-certificates) into lindvor_host_lib, so
# downloads trust a fixed list of roots and never the system's store at run time.
set(LINDVOR_CA_BUNDLE /etc/ssl/certs/ca-certificates.crt CACHE FILEPATH "PEM roots compiled into the executable")
set(LINDVOR_CA_BUNDLE_SOURCE ${CMAKE_CURRENT_BINARY_DIR}/ca_bundle_data.cpp)
add_custom_command(
  OUTPUT ${LINDVOR_CA_BUNDLE_SOURCE}
  COMMAND ${CMAKE_COMMAND} -DINPUT=${LINDVOR_CA_BUNDLE} -DOUTPUT=${LINDVOR_CA_BUNDLE_SOURCE}
          -P ${CMAKE_CURRENT_LIST_DIR}/embed_ca_bundle.cmake
  DEPENDS ${LINDVOR_CA_BUNDLE} ${CMAKE_CURRENT_LIST_DIR}/embed_ca_bundle.cmake
  COMMENT "Compiling the CA bundle into the executable"
  VERBATIM)
target_sources(lindvor_host_lib PRIVATE ${LINDVOR_CA_BUNDLE_SOURCE})
