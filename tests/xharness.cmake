# SPDX-License-Identifier: GPL-3.0-or-later
# Running the real program under an Xvfb of its own, for the tests and the benchmarks.
find_package(X11 REQUIRED COMPONENTS Xtst Xdamage)
add_library(xharness STATIC ${CMAKE_CURRENT_LIST_DIR}/xharness.cpp ${CMAKE_CURRENT_LIST_DIR}/xharness.h)
target_include_directories(xharness PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(xharness PUBLIC X11::X11 X11::Xtst)
