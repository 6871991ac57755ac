# `cmake --install`: the program directory <prefix>/lib/morvane (the executable, the platform
# libraries, the four component files, app.ini, Help.CHM and the media runtime's hive, found
# through $ORIGIN), launchers in <prefix>/bin (morvane and morvane-batch), the desktop file and
# the application icon.

set(MORVANE_INSTALL_DIR lib/morvane)

set(_morvane_install_targets morvane morvane-batch morvane_com morvane_win morvane_ui morvane_media morvane-media-setup
    Riffwright Pswright Asfwright Tessel)
foreach(_target ${_morvane_install_targets})
  if(TARGET ${_target})
    install(TARGETS ${_target}
      RUNTIME DESTINATION ${MORVANE_INSTALL_DIR}
      LIBRARY DESTINATION ${MORVANE_INSTALL_DIR})
  endif()
endforeach()

install(FILES ${MORVANE_BIN_DIR}/app.ini DESTINATION ${MORVANE_INSTALL_DIR})
if(TARGET morvane_help)
  install(FILES ${MORVANE_BIN_DIR}/Help.CHM DESTINATION ${MORVANE_INSTALL_DIR})
endif()

# The machine hive is written by the installed set-up tool, as a runtime installer would, so
# it describes the FFmpeg the installed program runs with.
if(TARGET morvane-media-setup)
  install(CODE [[
    set(_setup "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/lib/morvane/morvane-media-setup")
    execute_process(COMMAND "${_setup}" RESULT_VARIABLE _result)
    if(NOT _result EQUAL 0)
      message(FATAL_ERROR "morvane-media-setup failed (${_result})")
    endif()
  ]])
endif()

install(PROGRAMS ${CMAKE_CURRENT_LIST_DIR}/morvane-launcher.sh DESTINATION bin RENAME morvane)
if(TARGET morvane-batch)
  install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/batch/morvane-batch-launcher.sh DESTINATION bin RENAME morvane-batch)
endif()

# The desktop file names the launcher by its installed path, so it starts without PATH.
install(CODE "set(MORVANE_DESKTOP_TEMPLATE \"${CMAKE_CURRENT_LIST_DIR}/morvane.desktop.in\")")
install(CODE [[
  set(_launcher "${CMAKE_INSTALL_PREFIX}/bin/morvane")
  file(READ "${MORVANE_DESKTOP_TEMPLATE}" _desktop)
  string(REPLACE "@MORVANE_LAUNCHER@" "${_launcher}" _desktop "${_desktop}")
  set(_dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share/applications")
  file(MAKE_DIRECTORY "${_dir}")
  file(WRITE "${_dir}/morvane.desktop" "${_desktop}")
  message(STATUS "Installing: ${_dir}/morvane.desktop")
]])
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../resources/icons/128.svg
  DESTINATION share/icons/hicolor/scalable/apps RENAME morvane.svg)
