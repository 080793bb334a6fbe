# The Windows programs run from their folder with Qt's DLLs, the MinGW-w64
# C++ runtime's and the plugins Qt loads by name beside them: the windows
# platform, the offscreen one (vekvoro-admin's reports), Windows printing,
# the Windows style and the icon and picture formats. The same layout in the
# build folder (tests under Wine) as once installed (the installer).

# Plugin folder, then the plugin's target.
set(VV_WINDOWS_QT_PLUGINS
    platforms Qt6::QWindowsIntegrationPlugin
    platforms Qt6::QOffscreenIntegrationPlugin
    printsupport Qt6::QWindowsPrinterSupportPlugin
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
