# Builds the two layer-check targets: the core's own header must compile, a form's must not.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target layer_check_core_ok
                RESULT_VARIABLE ok OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT ok EQUAL 0)
  message(FATAL_ERROR "the core's own header did not compile:\n${out}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target layer_check_core_forms
                RESULT_VARIABLE forms OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(forms EQUAL 0)
  message(FATAL_ERROR "a core unit could include a forms header")
endif()
if(NOT out MATCHES "fFormGenericoFixo.h")
  message(FATAL_ERROR "the forms header failed for another reason:\n${out}")
endif()
message(STATUS "layers hold")
