# What a floor may include, from the floors directly below each in
# floors.cmake.

# Sets out to the floors that those given may include: the floors below
# them, at any depth.
function(brevilon_floors_reach out)
  set(reach "")
  set(todo ${ARGN})
  while(todo)
    list(POP_FRONT todo floor)
    foreach(below IN LISTS BREVILON_BELOW_${floor})
      if(NOT below IN_LIST reach)
        list(APPEND reach ${below})
        list(APPEND todo ${below})
      endif()
    endforeach()
  endwhile()
  set(${out} "${reach}" PARENT_SCOPE)
endfunction()
