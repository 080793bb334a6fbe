# The Windows programs run from their folder with Qt's DLLs, the MinGW-w64
# C++ runtime's and the plugins Qt loads by name beside them: the windows
# platform, the offscreen one (vekvoro-admin's reports), the Windows style
# and the icon and picture formats. (Qt 6 prints on Windows from
# Qt6PrintSupport.dll itself, without a plugin.) The same layout in the
# build folder (tests under Wine) as once installed (the installer).

# Plugin folder, then the plugin's target.
set(VV_WINDOWS_QT_PLUGINS
    platforms Qt6::QWindowsIntegrationPlugin
    platforms Qt6::QOffscreenIntegrationPlugin
    styles Qt6::QWindowsVistaStylePlugin
    imageformats Qt6::QICOPlugin
    imageformats Qt6::QJpegPlugin
    imageformats Qt6::QGifPlugin)

set(VV_WINDOWS_RUNTIME_DLLS "")
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll} OUTPUT_VARIABLE path
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(path "${path}" ABSOLUTE)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "The compiler does not find ${dll}")
  endif()
  list(APPEND VV_WINDOWS_RUNTIME_DLLS "${path}")
endforeach()

# Copies the DLLs and plugins beside `target` after each link.
function(vv_windows_deploy target)
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_RUNTIME_DLLS:${target}>
                             ${VV_WINDOWS_RUNTIME_DLLS} $<TARGET_FILE_DIR:${target}>
                     COMMAND_EXPAND_LISTS)
  set(plugins ${VV_WINDOWS_QT_PLUGINS})
  while(plugins)
    list(POP_FRONT plugins folder plugin)
    if(TARGET ${plugin})
      add_custom_command(TARGET ${target} POST_BUILD
                         COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/${folder}
                         COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${plugin}>
                                 $<TARGET_FILE_DIR:${target}>/${folder})
    endif()
  endwhile()
endfunction()

# Installs `targets` into one folder with everything they load.
function(vv_windows_install)
  install(TARGETS ${ARGN} RUNTIME DESTINATION .)
  foreach(target IN LISTS ARGN)
    install(FILES $<TARGET_RUNTIME_DLLS:${target}> DESTINATION .)
  endforeach()
  install(FILES ${VV_WINDOWS_RUNTIME_DLLS} DESTINATION .)
  set(plugins ${VV_WINDOWS_QT_PLUGINS})
  while(plugins)
    list(POP_FRONT plugins folder plugin)
    if(TARGET ${plugin})
      install(FILES $<TARGET_FILE:${plugin}> DESTINATION ${folder})
    endif()
  endwhile()
endfunction()

# The program's icon (packaging/vekvoro.svg) as Windows wants it: an .ico of
# the usual sizes, drawn by rsvg-convert and packed by icotool, built into
# the .exe (Explorer, the taskbar and the Start menu show it from there).
find_program(VV_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(VV_ICOTOOL icotool REQUIRED)
set(VV_WINDOWS_ICON ${CMAKE_BINARY_DIR}/packaging/vekvoro.ico)
set(vv_icon_pngs "")
set(vv_icon_commands "")
foreach(size 16 24 32 48 64 256)
  set(png ${CMAKE_BINARY_DIR}/packaging/vekvoro-${size}.png)
  list(APPEND vv_icon_commands COMMAND ${VV_RSVG_CONVERT} -w ${size} -h ${size} -o ${png}
       ${PROJECT_SOURCE_DIR}/packaging/vekvoro.svg)
  # Windows keeps the largest size as PNG inside the .ico.
  if(size EQUAL 256)
    list(APPEND vv_icon_pngs -r)
  endif()
  list(APPEND vv_icon_pngs ${png})
endforeach()
add_custom_command(OUTPUT ${VV_WINDOWS_ICON}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
                   ${vv_icon_commands}
                   COMMAND ${VV_ICOTOOL} -c -o ${VV_WINDOWS_ICON} ${vv_icon_pngs}
                   DEPENDS ${PROJECT_SOURCE_DIR}/packaging/vekvoro.svg
                   VERBATIM)
add_custom_target(vv_windows_icon DEPENDS ${VV_WINDOWS_ICON})

function(vv_windows_icon target)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_icon.rc)
  file(WRITE ${rc} "1 ICON \"${VV_WINDOWS_ICON}\"\n")
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${VV_WINDOWS_ICON})
  target_sources(${target} PRIVATE ${rc})
  add_dependencies(${target} vv_windows_icon)
endfunction()
