# The Linux executable: installed with its desktop entry and hicolor icons. The e2e
# build differs only in the shell library.
include(GNUInstallDirs)
install(TARGETS tarvesk-lindvor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/icons/tarvesk-lindvor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/icons/icon-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME tarvesk-lindvor.png)
endforeach()

add_executable(tarvesk-lindvor-e2e main.cpp)
target_link_libraries(tarvesk-lindvor-e2e PRIVATE lindvor_host_lib lindvor_page_data lindvor_shell_gtk_e2e lindvor_warnings)
