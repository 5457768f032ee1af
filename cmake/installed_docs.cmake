# Run by `cmake --install` (install(CODE) in CMakeLists.txt), once the
# prefix is known: the manual pages and the samples' README name the folders
# they are installed in, for any prefix (PREFIX=/usr as well as /usr/local),
# and the list of what was installed lets `make uninstall` remove exactly
# that. Needs SOURCE_DIR, BINARY_DIR, DATADIR, DOCDIR, MANDIR set.

# A folder of the installation, the prefix in front unless it is absolute.
function(brevilon_installed_dir dir out)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

brevilon_installed_dir("${DATADIR}/brevilon/samples" samples_dir)
brevilon_installed_dir("${DOCDIR}" doc_dir)
brevilon_installed_dir("${MANDIR}/man1" man_dir)
# Made apart for each root and prefix: two installations at once into
# different prefixes must not take each other's pages.
string(MD5 root_key "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(made "${BINARY_DIR}/installed/${root_key}")
file(MAKE_DIRECTORY "${made}")

# The pages name the folders of the default prefix; they become the real ones.
foreach(page brevilon.1 brevilon-train.1 brevilon-dbf.1)
  file(READ "${SOURCE_DIR}/docs/man/${page}" text)
  string(REPLACE "/usr/local/share/brevilon/samples" "${samples_dir}" text "${text}")
  string(REPLACE "/usr/local/share/doc/brevilon" "${doc_dir}" text "${text}")
  file(WRITE "${made}/${page}" "${text}")
  file(INSTALL "${made}/${page}" DESTINATION "${man_dir}")
endforeach()

# The samples' README without what only the sources hold (the script that
# remakes the tables): its own opening, then its descriptions of the samples.
file(READ "${SOURCE_DIR}/samples/README.md" readme)
string(FIND "${readme}" "\n## " first_sample)
string(SUBSTRING "${readme}" ${first_sample} -1 samples)
file(WRITE "${made}/README.md" "# Sample training data

The samples of Brevilon, installed in

    ${samples_dir}/

Each table was made from the CSV file of the same name by `brevilon-dbf
import`; `brevilon-dbf show TABLE` lists a table with its field numbers: the
numbers to type as input and target IDs. Copy the samples to a folder of your
own before training them, so that a net you save does not replace one:

    cp ${samples_dir}/* . && brevilon xor.net xor.dbf
${samples}")
file(INSTALL "${made}/README.md" DESTINATION "${samples_dir}")
