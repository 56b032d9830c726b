# The platform-neutral libraries (web/, shell/'s core, site/, export/, roster/) are written once,
# the handlers against shell/controls.h; no toolkit may reach them through their links. Checked
# when the build is configured, so that a link added by mistake fails at once.

# Every library `target` links, directly or through others, into `out`.
function(tavolin_linked_libraries target out)
  set(seen ${${out}})
  foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
    get_target_property(type ${target} TYPE)
    if(property STREQUAL "LINK_LIBRARIES" AND type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(items ${target} ${property})
    if(NOT items)
      continue()
    endif()
    foreach(item ${items})
      # $<LINK_ONLY:x> and the like still link x.
      string(REGEX REPLACE "^\\$<[A-Z_]+:(.*)>$" "\\1" item "${item}")
      if(item IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${item})
      if(TARGET ${item})
        tavolin_linked_libraries(${item} seen)
      endif()
    endforeach()
  endforeach()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Fails the configuration when one of the targets links Qt.
function(tavolin_check_toolkit_free)
  foreach(target ${ARGN})
    if(NOT TARGET ${target})
      message(FATAL_ERROR "tavolin_check_toolkit_free: there is no target ${target}")
    endif()
    set(linked)
    tavolin_linked_libraries(${target} linked)
    foreach(item ${linked})
      if(item MATCHES "^Qt[0-9]*::" OR item MATCHES "(^|/)libQt[0-9]")
        message(FATAL_ERROR "${target} links ${item}: it must stay free of any toolkit "
                            "(it is shared by every front-end)")
      endif()
    endforeach()
  endforeach()
endfunction()
