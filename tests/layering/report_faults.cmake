# Shared by the layering checks: each fault on a line of its own, then the check fails with
# `what` and their number; with none it says `fine`.
function(report_faults faults what fine)
  if(faults)
    foreach(fault ${faults})
      message(NOTICE "${fault}")
    endforeach()
    list(LENGTH faults count)
    message(FATAL_ERROR "${what} in ${count} place(s).")
  endif()
  message(STATUS "${fine}")
endfunction()
