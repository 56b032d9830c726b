# The GB18030 codec's tables, generated during the build from the build machine's iconv.
#
# The generator runs where the build runs, so it is compiled with the build machine's compiler
# even when the program is cross-compiled (then CMAKE_CXX_COMPILER makes programs for the target).
set(TAVOLIN_HOST_CXX "c++" CACHE STRING
    "C++ compiler of the build machine, for the programs the build itself runs")

# tavolin_gb18030_tables(<target>): adds the generated tables to a target that compiles
# web/gb18030.cpp. Call it from the directory that defines the target.
function(tavolin_gb18030_tables target)
  set(source ${PROJECT_SOURCE_DIR}/web/tablegen/make_gb18030_tables.cpp)
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(generator ${CMAKE_CURRENT_BINARY_DIR}/make_gb18030_tables${CMAKE_HOST_EXECUTABLE_SUFFIX})
  set(tables ${generated}/web/gb18030_tables.inc)
  add_custom_command(OUTPUT ${generator}
    COMMAND ${TAVOLIN_HOST_CXX} -std=c++17 -O2 -o ${generator} ${source}
    DEPENDS ${source}
    COMMENT "Building the GB18030 table generator for the build machine"
    VERBATIM)
  add_custom_command(OUTPUT ${tables}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${generated}/web
    COMMAND ${generator} ${tables}
    DEPENDS ${generator}
    COMMENT "Generating the GB18030 tables from iconv"
    VERBATIM)
  target_sources(${target} PRIVATE ${tables})
  target_include_directories(${target} PRIVATE ${generated})
endfunction()
