# Run by CTest as `cmake -DSOURCE_DIR=... -P toolkit_free_sources.cmake`: the shared code (shell/'s
# own files, site/, export/, roster/) includes no toolkit header (Qt, windows.h). The only
# exceptions are the Windows back-end sources (named *_win32.cpp or *_windows.cpp), which CMake picks for Windows
# builds alone; no header is ever an exception.
set(offending)
foreach(folder shell site export roster)
  file(GLOB files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp
       ${SOURCE_DIR}/${folder}/*.h.in)
  foreach(file ${files})
    if(file MATCHES "_(win32|windows)\\.cpp$")
      continue()
    endif()
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${includes})
      if(line MATCHES "[<\"](Q[A-Za-z]*|Qt[A-Za-z]*/[^>\"]*|windows\\.h|winhttp\\.h|commdlg\\.h)[>\"]")
        list(APPEND offending "${file}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(offending)
  list(JOIN offending "\n  " shown)
  message(FATAL_ERROR "Toolkit headers in shared code:\n  ${shown}")
endif()
message(STATUS "shell/, site/, export/ and roster/ include no toolkit header")
