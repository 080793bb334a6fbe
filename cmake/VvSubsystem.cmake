# A subsystem's folder (src/<name>) builds up to three static libraries:
#
#   vv_<name>_rules  its rules: Qt6::Core only, besides vv_data and the rules
#                    libraries below it. A rule that includes a widget header
#                    does not compile, so the rules stay testable and usable
#                    by vekvoro-admin without widgets.
#   vv_<name>_print  drawing reports and labels to a PDF file or any paged
#                    device: Qt6::Gui, still no widgets.
#   vv_<name>        its windows: Qt6::Widgets and Qt6::PrintSupport (the
#                    printer and the print preview), over the two above.
#
# The folder's CMakeLists.txt names its window files (WINDOWS) and its
# drawing files (PRINT) by base name, the .cpp and the .h both taken; every
# other .cpp and .h of the folder is a rule. EXCLUDE leaves files out of all
# three (a program's main.cpp). A library with no files is not made.
#
#   vv_add_subsystem(calls
#     WINDOWS sales_calls_window add_call_form
#     PRINT call_report
#     RULES_LINKS vv_shared_rules PRINT_LINKS vv_shared_print WINDOWS_LINKS vv_shared)
# Each header of `target` compiled on its own with only the target's
# libraries (the target <target>_verify_interface_header_sets, which the
# tests build): a header that nothing in the library includes yet is held
# to the same libraries as its sources.
function(vv_verify_headers target)
  set(headers ${ARGN})
  list(FILTER headers INCLUDE REGEX "\\.h$")
  if(headers)
    target_sources(${target} PUBLIC FILE_SET HEADERS BASE_DIRS ${PROJECT_SOURCE_DIR}/src FILES ${headers})
    set_target_properties(${target} PROPERTIES VERIFY_INTERFACE_HEADER_SETS ON)
  endif()
endfunction()

function(vv_add_subsystem name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "WINDOWS;PRINT;EXCLUDE;RULES_LINKS;PRINT_LINKS;WINDOWS_LINKS")
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  file(GLOB rules CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  foreach(kind WINDOWS PRINT EXCLUDE)
    set(files_${kind} "")
    foreach(base IN LISTS arg_${kind})
      set(found "")
      foreach(ext cpp h)
        if(EXISTS ${dir}/${base}.${ext})
          list(APPEND found ${dir}/${base}.${ext})
        endif()
      endforeach()
      if(NOT found)
        message(FATAL_ERROR "src/${name}/CMakeLists.txt names ${base}, but there is no ${base}.cpp or ${base}.h")
      endif()
      list(APPEND files_${kind} ${found})
    endforeach()
    if(files_${kind})
      list(REMOVE_ITEM rules ${files_${kind}})
    endif()
  endforeach()

  if(rules)
    add_library(vv_${name}_rules STATIC ${rules})
    target_include_directories(vv_${name}_rules PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(vv_${name}_rules PUBLIC vv_data Qt6::Core ${arg_RULES_LINKS})
    vv_verify_headers(vv_${name}_rules ${rules})
  endif()
  if(files_PRINT)
    add_library(vv_${name}_print STATIC ${files_PRINT})
    target_include_directories(vv_${name}_print PUBLIC ${PROJECT_SOURCE_DIR}/src)
    vv_verify_headers(vv_${name}_print ${files_PRINT})
    target_link_libraries(vv_${name}_print PUBLIC Qt6::Gui ${arg_PRINT_LINKS})
    if(TARGET vv_${name}_rules)
      target_link_libraries(vv_${name}_print PUBLIC vv_${name}_rules)
    endif()
  endif()
  if(files_WINDOWS)
    add_library(vv_${name} STATIC ${files_WINDOWS})
    target_include_directories(vv_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    foreach(below vv_${name}_rules vv_${name}_print)
      if(TARGET ${below})
        target_link_libraries(vv_${name} PUBLIC ${below})
      endif()
    endforeach()
    target_link_libraries(vv_${name} PUBLIC ${arg_WINDOWS_LINKS} Qt6::Widgets Qt6::PrintSupport)
  endif()
endfunction()
