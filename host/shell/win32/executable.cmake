# The Windows executable: its resources and header settings, and an install folder that
# holds it and the WebView2 loader, nothing else.
target_sources(tarvesk-lindvor PRIVATE ${LINDVOR_RESOURCE_OBJECT})
add_dependencies(tarvesk-lindvor lindvor_windows_resources)
target_link_options(tarvesk-lindvor PRIVATE
  -s  # no symbol table after the last section
  -Wl,--subsystem,console:6.0
  # 64-bit images always take large addresses; the rest is said outright.
  -Wl,--dynamicbase,--high-entropy-va,--nxcompat,--tsaware
  "SHELL:-Xlinker --stack -Xlinker 1048576,4096")
add_custom_command(TARGET tarvesk-lindvor POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:lindvor_webview2> $<TARGET_FILE_DIR:tarvesk-lindvor>
  VERBATIM)
install(TARGETS tarvesk-lindvor RUNTIME DESTINATION .)
install(FILES $<TARGET_FILE:lindvor_webview2> DESTINATION .)
