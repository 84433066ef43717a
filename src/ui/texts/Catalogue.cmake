# The message catalogue's tables: generated at build time from the translators' files,
# src/ui/texts/po/<language>.po (languages and their order in po/LINGUAS). The generator stops the
# build on a missing identifier, a changed placeholder or line break, or a second accelerator, and
# reports how many texts of each language fall back to English.
# The interpreter, found as a program: the module that finds it as a package starts it half a
# dozen times to ask for its version and build settings. The one scripts/setup.sh installs comes
# first: a version manager's launcher ahead of it on the path costs seconds at every start (a
# minute of each configure on a busy machine). The generator and the checks that run with it need
# nothing beyond the standard library.
find_program(TAVRELO_PYTHON NAMES python3 HINTS /usr/bin REQUIRED)
set(_texts_dir ${CMAKE_SOURCE_DIR}/src/ui/texts)
file(GLOB _texts_po CONFIGURE_DEPENDS ${_texts_dir}/po/*.po ${_texts_dir}/po/program/*.po)
set(_texts_tables ${CMAKE_BINARY_DIR}/generated/ui_texts/RVAMessageTables.cpp)
add_custom_command(
  OUTPUT ${_texts_tables}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/ui_texts
  COMMAND ${TAVRELO_PYTHON} ${_texts_dir}/gen_catalogue.py --ids ${_texts_dir}/RVAMessageIDs.h
          --srv-ids ${_texts_dir}/SRVAMessageIDs.h --po-dir ${_texts_dir}/po --output ${_texts_tables}
          --program-ids ${_texts_dir}/RVAProgramTexts.h --program-po-dir ${_texts_dir}/po/program
  DEPENDS ${_texts_dir}/gen_catalogue.py ${_texts_dir}/RVAMessageIDs.h ${_texts_dir}/SRVAMessageIDs.h
          ${_texts_dir}/RVAProgramTexts.h
          ${_texts_dir}/po/LINGUAS ${_texts_po}
  COMMENT "Message catalogue: the tables from po/*.po"
  VERBATIM)
target_sources(ui_texts PRIVATE ${_texts_tables})

if(TAVRELO_TESTS)
  enable_testing()
  # Every translation file passes the gettext tools' own check (scripts/setup.sh installs them).
  add_test(NAME ui_texts_po_files_pass_msgfmt
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/ui/texts/check_po.sh ${_texts_dir}/po)
  # The same for the program's own texts.
  add_test(NAME ui_texts_program_po_files_pass_msgfmt
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/ui/texts/check_po.sh ${_texts_dir}/po/program)
  # The generator refuses a file that lacks an identifier, changes a placeholder or a line break,
  # or holds two accelerators.
  add_test(NAME ui_texts_generator_refuses_bad_translations
           COMMAND ${TAVRELO_PYTHON} ${CMAKE_SOURCE_DIR}/tests/ui/texts/gen_catalogue_test.py
                   ${_texts_dir}/gen_catalogue.py)
  # No message box of the interface shows a text typed into the code instead of the catalogue's.
  add_test(NAME ui_texts_no_message_box_shows_a_typed_text
           COMMAND ${TAVRELO_PYTHON} ${CMAKE_SOURCE_DIR}/tests/ui/texts/check_literals.py ${CMAKE_SOURCE_DIR})
endif()
