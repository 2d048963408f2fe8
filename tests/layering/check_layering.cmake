# Fails with the offending files when an include points the wrong way.
set(_subsystems foundation mainwindow shared orders articles customers payments documents purchasing
                tyres workshop accounting services)
set(_faults "")

file(GLOB_RECURSE _platform_files ${SOURCE_DIR}/platform/*.h ${SOURCE_DIR}/platform/*.cpp)
foreach(f ${_platform_files})
  file(STRINGS ${f} _includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
  foreach(line ${_includes})
    foreach(sub ${_subsystems})
      if(line MATCHES "\"${sub}/")
        string(APPEND _faults "${f}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

file(GLOB_RECURSE _all_files ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
foreach(f ${_all_files})
  if(f MATCHES "/src/mainwindow/" OR f MATCHES "/src/main\\.cpp$")
    continue()
  endif()
  file(STRINGS ${f} _includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"(mainwindow/|frmMain\\.h)")
  foreach(line ${_includes})
    string(APPEND _faults "${f}: includes the main window's folder: ${line}\n")
  endforeach()
endforeach()

# The shared state holds no secret and no widget: no field of these headers is named after
# a password or a token (case-sensitive, anywhere in the name), and none is a QWidget *.
foreach(_name Installasjon Sesjon Driftsmodus Formater Endringsliste)
  set(f ${SOURCE_DIR}/foundation/${_name}.h)
  if(NOT EXISTS ${f})
    string(APPEND _faults "${f}: a header of the shared state is missing\n")
    continue()
  endif()
  file(READ ${f} _code)
  # Semicolons would split the matches as lists: they end a declaration as "|" does here.
  string(REPLACE ";" "|" _code "${_code}")
  # Block comments, line comments and string literals say nothing of the fields.
  string(FIND "${_code}" "/*" _from)
  while(_from GREATER -1)
    string(SUBSTRING "${_code}" ${_from} -1 _rest)
    string(FIND "${_rest}" "*/" _to)
    string(SUBSTRING "${_code}" 0 ${_from} _head)
    if(_to LESS 0)
      set(_code "${_head}")
    else()
      math(EXPR _to "${_to} + 2")
      string(SUBSTRING "${_rest}" ${_to} -1 _rest)
      set(_code "${_head} ${_rest}")
    endif()
    string(FIND "${_code}" "/*" _from)
  endwhile()
  string(REGEX REPLACE "//[^\n]*" "" _code "${_code}")
  string(REGEX REPLACE "\"([^\"\\]|\\.)*\"" "\"\"" _code "${_code}")
  # Parameter lists, innermost first, so that only declarations at member level remain
  # (a function keeps a mark in place of its parentheses).
  while(_code MATCHES "\\([^()]*\\)")
    string(REGEX REPLACE "\\([^()]*\\)" "@" _code "${_code}")
  endwhile()
  # The names of types (forward declarations, classes, enumerations) are no fields.
  string(REGEX REPLACE
         "(enum[ \t\r\n]+)?(class|struct|union|enum|namespace)[ \t\r\n]+[A-Za-z_][A-Za-z0-9_:]*"
         " " _code "${_code}")
  set(_id "[A-Za-z_0-9]*")
  string(REGEX MATCHALL
         "(^|[^A-Za-z0-9_])${_id}(Password|Pasword|Token)${_id}[ \t\r\n]*(\\[[^]]*\\][ \t\r\n]*)?[=,{|]"
         _secrets "${_code}")
  foreach(m ${_secrets})
    string(REGEX REPLACE "^[^A-Za-z0-9_]" "" m "${m}")
    string(REGEX REPLACE "[ \t\r\n]*(\\[[^]]*\\][ \t\r\n]*)?[=,{|]$" "" m "${m}")
    string(APPEND _faults "${f}: the shared state holds a secret (${m})\n")
  endforeach()
  string(REGEX MATCHALL
         "QWidget[ \t\r\n]*\\*[ \t\r\n]*(const[ \t\r\n]+)?[A-Za-z_][A-Za-z0-9_]*[ \t\r\n]*[=,{|]"
         _widgets "${_code}")
  foreach(m ${_widgets})
    string(REGEX REPLACE "[ \t\r\n]*[=,{|]$" "" m "${m}")
    string(APPEND _faults "${f}: the shared state holds a widget (${m})\n")
  endforeach()
endforeach()

# The shop's settings row is read through its accessor (foundation/Innstill.h), whose
# getters carry the column names: no other file names a column of INNSTILL in a string.
# Allowed: the accessor and its column list, the settings window's declaration table and
# the code that binds its controls by column, the data module's reader behind the
# accessor, the credentials, which bind each secret to the name of its column, and the
# accounting export, whose account page binds its edits to the settings row. And
# files where the name is not a read of this shop's row: the stock list's query of
# the other shops' databases, the two exports that write their time stamp into a named
# column, the SMS client that encrypts a new password for its column, and the tyre
# hotel's setup tab, which binds its two settings to the row.
set(_innstill_allowed
    "^foundation/Innstill\\.(h|cpp)$"
    "^foundation/InnstillKolonner\\.h$"
    "^foundation/frmInnstill[^/]*\\.cpp$"
    "^foundation/InnstillKommandoer[^/]*\\.cpp$"
    "^foundation/MaindatamoduleSettings\\.cpp$"
    "^foundation/Credentials\\.(h|cpp)$"
    "^accounting/frmPelo9\\.cpp$"
    "^articles/Beholdninger\\.cpp$"
    "^orders/DirektMarkedsforing\\.cpp$"
    "^orders/Sentralfaktura\\.cpp$"
    "^services/SmsKlient\\.cpp$"
    "^tyres/frmDekkhotellOppsett\\.cpp$")
set(_innstill_column "\"(IN|In|in)_[A-Za-z0-9_]+\"")
foreach(f ${_all_files})
  file(RELATIVE_PATH _rel ${SOURCE_DIR} ${f})
  set(_allowed FALSE)
  foreach(_pattern ${_innstill_allowed})
    if(_rel MATCHES "${_pattern}")
      set(_allowed TRUE)
    endif()
  endforeach()
  if(_allowed)
    continue()
  endif()
  file(STRINGS ${f} _lines REGEX "${_innstill_column}")
  if(NOT _lines)
    continue()
  endif()
  string(REGEX MATCHALL "${_innstill_column}" _names "${_lines}")
  list(REMOVE_DUPLICATES _names)
  string(REPLACE "\"" "" _names "${_names}")
  string(REPLACE ";" ", " _names "${_names}")
  string(APPEND _faults "${f}: names settings columns in strings, not through Innstill(): ${_names}\n")
endforeach()

if(_faults)
  message(FATAL_ERROR
          "Includes that point the wrong way, shared state that holds what it must not, or settings "
          "read by a column name in a string:\n"
          "${_faults}")
endif()
