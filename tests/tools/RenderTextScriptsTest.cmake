# Runs render-text on a page whose scripts write text, with and without --scripts.
file(REMOVE_RECURSE ${DIR})
file(MAKE_DIRECTORY ${DIR})
set(page ${DIR}/page.html)
file(WRITE ${page} "<html><body>before <script>document.write('<b>written ' + prompt('q', 'answer') + ' ' + confirm('c') + '</b>'); oops()</script> after</body></html>")

execute_process(COMMAND ${TOOL} --scripts ${page} RESULT_VARIABLE result OUTPUT_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output MATCHES "before written answer false after"
   OR NOT output MATCHES "JavaScript error: ReferenceError")
  message(FATAL_ERROR "--scripts: exit ${result}, '${output}'")
endif()
execute_process(COMMAND ${TOOL} --encoding 258 --scripts ${page} RESULT_VARIABLE result OUTPUT_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output MATCHES "written answer")
  message(FATAL_ERROR "--encoding 258 --scripts: exit ${result}, '${output}'")
endif()
execute_process(COMMAND ${TOOL} ${page} RESULT_VARIABLE result OUTPUT_VARIABLE output)
if(NOT result EQUAL 0 OR output MATCHES "written" OR NOT output MATCHES "before after")
  message(FATAL_ERROR "without --scripts: exit ${result}, '${output}'")
endif()
execute_process(COMMAND ${TOOL} --scripts RESULT_VARIABLE result ERROR_VARIABLE error)
if(result EQUAL 0)
  message(FATAL_ERROR "no file: exit ${result}")
endif()

# A page whose script changes a form: a value, options added and removed, then a reset.
set(form ${DIR}/form.html)
file(WRITE ${form} "<html><body><form name=f><input name=t value=a><select name=s><option>A<option selected>B</select></form>
<script>var f = document.f; f.t.value = 'changed'; f.s.options[2] = new Option('C', 'c'); f.s.options[0] = null;
document.write('value=' + f.t.value + ' options=' + f.s.length + f.s.options[0].text + f.s.options[1].text +
  ' chosen=' + f.s.selectedIndex + ' out=' + typeof document.forms[3] + typeof f.elements[9]);
f.reset(); document.write(' reset=' + document.f.t.value)</script></body></html>")
execute_process(COMMAND ${TOOL} --scripts ${form} RESULT_VARIABLE result OUTPUT_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output MATCHES "value=changed options=2BC chosen=0 out=undefinedundefined reset=a")
  message(FATAL_ERROR "form scripts: exit ${result}, '${output}'")
endif()
