# Installs the build into PREFIX, then loads each installed plugin from "/"
# with an empty environment.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed: ${rc}")
endif()
foreach(plugin ${PLUGINS})
  set(path ${PREFIX}/${PLUGIN_DIR}/${plugin}.so)
  execute_process(COMMAND env -i ${PROBE} ${path}
                  WORKING_DIRECTORY /
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "installed ${plugin} does not load: ${err}")
  endif()
  message(STATUS "${plugin}: ${out}")
endforeach()
