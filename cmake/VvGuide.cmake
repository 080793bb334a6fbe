# The user guide (docs/guide) assembled into <build>/guide: its pages and
# style sheet, and the pictures of the windows the input suite took on its
# latest run (tests/input, VV_SCREENSHOT_DIR; ./test.sh keeps them in
# build/pictures/1280x1024 and assembles the guide again afterwards). Only
# the pictures a page shows are copied, and one the latest run did not
# take is removed, so the guide never shows an old window; a page without
# its picture shows the picture's text instead. The program finds the
# guide beside itself (src/app/guide_pages.h); packaging/ installs it.
set(VV_GUIDE_PICTURES "${PROJECT_SOURCE_DIR}/build/pictures/1280x1024"
    CACHE PATH "Pictures of the input suite's latest run, shown by the user guide")
add_custom_target(guide ALL
                  COMMAND ${CMAKE_COMMAND} -DSOURCE=${PROJECT_SOURCE_DIR}/docs/guide
                          -DPICTURES=${VV_GUIDE_PICTURES} -DOUT=${CMAKE_BINARY_DIR}/guide
                          -P ${PROJECT_SOURCE_DIR}/cmake/assemble_guide.cmake
                  COMMENT "Assembling the user guide in ${CMAKE_BINARY_DIR}/guide"
                  VERBATIM)
