# Runs one scripted play through the host, headless, on a fresh data folder:
#   cmake -DZOO=... -DRESOURCES=... -DSCRIPT=... -DWORK=... [-DFORBID=regex] -P RunScript.cmake
# It fails when the host does not end with status 0 (a failed expect ends it
# with 3), when the output has an error line ("E/"), or when the output (the
# settings dumped at the end included) matches FORBID. The activity record
# (WORK/log.txt) and the screenshots (WORK/shots) stay for a person to look at.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(
  COMMAND "${ZOO}" --headless --resources "${RESOURCES}" --data-dir "${WORK}/data" --shots "${WORK}/shots"
          --log "${WORK}/log.txt" --script "${SCRIPT}" --dump-settings
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
file(WRITE "${WORK}/output.txt" "${out}${err}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the host ended with ${status}:\n${err}")
endif()
string(REGEX MATCH "(^|\n)E/[^\n]*" error_line "${out}${err}")
if(error_line)
  message(FATAL_ERROR "an error line: ${error_line}")
endif()
if(FORBID)
  string(REGEX MATCH "${FORBID}" forbidden "${out}${err}")
  if(forbidden)
    message(FATAL_ERROR "the output has ${forbidden}")
  endif()
endif()
