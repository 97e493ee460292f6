/*
 * Holds the fixed texts the tool prints about itself and hands them out as C strings. The overview
 * and the version are single literals, while the text of one command is found by walking a small
 * table. The returned pointers refer to constant data that lives as long as the program, so
 * callers neither free nor change it. Nothing here is modified at run time, so the functions can
 * be called in any order.
 */
#include "CliHelp.h"

#include <array>

namespace {

// Both pointers refer to string literals, so an entry owns nothing and the whole table can be a
// compile-time constant.
struct HelpEntry {
  const char* command;
  const char* text;
};

// Adjacent literals are joined into one string without a separator, so each line carries its own
// line feed. Descriptions start after 25 characters: "list [FOLDER]" takes 2 spaces of indent, 13
// characters and 10 spaces of padding. The grep synopsis is already 33 characters long, so its
// description moves to a line of its own, indented by 25 spaces.
constexpr char kToolHelp[] =
    "Usage: nerlo-cli [--root DIR] [--password-file FILE] COMMAND [ARGS]\n"
    "Scripted access to the notes of Nerlo, encrypted ones included. The root\n"
    "folder and the other settings are those of the program.\n"
    "\n"
    "Commands:\n"
    "  list [FOLDER]          one folder level: kind, title, location\n"
    "  cat NOTE               the text of a note (decrypted when encrypted)\n"
    "  new [FOLDER]           a new note from standard input; prints its location\n"
    "  save NOTE              replace a note's text with standard input\n"
    "  encrypt PATH           encrypt a note or every note below a folder\n"
    "  decrypt PATH           decrypt a note or every note below a folder\n"
    "  grep [OPTIONS] PATTERN [FOLDER]\n"
    "                         the notes below FOLDER whose text matches PATTERN\n"
    "  vfolder [NAME]         the virtual folders, or the notes one of them lists\n"
    "  fingerprint            register the password the program checks against\n"
    "  selftest               the encryption self test\n"
    "  help [COMMAND]         this text, or the text of one command\n"
    "\n"
    "NOTE, FOLDER and PATH are a location (nerlo://default/Work/Plan.txt,\n"
    "nerlo://default/Work/) or a path relative to the root (Work/Plan.txt, Work).\n"
    "\n"
    "Options:\n"
    "  --root DIR             use DIR as the root folder for this run\n"
    "  --password-file FILE   read the password from the first line of FILE\n"
    "                         instead of asking on the terminal\n"
    "  --help                 show this text (after a command: that command's)\n"
    "  --version              show the version\n"
    "\n"
    "Exit status: 0 done, 1 the operation failed, 2 wrong use of the tool;\n"
    "grep: 0 something listed, 1 nothing listed, 2 an error.\n";

// The words here must match the command table in CliArgs.cpp, because a command added only there
// would parse but have no text. The usage lines mirror its operand counts: "PATTERN [FOLDER]"
// stands for one to two, "[NAME]" for none or one. The array size must equal the number of
// entries, since a missing one would leave a null command for the lookup to compare. Backslashes
// and quotes are escaped for C++, so "\\r?$" is shown to the user as \r?$.
constexpr std::array<HelpEntry, 11> kHelp = {{
    {"list",
     "Usage: nerlo-cli list [FOLDER]\n"
     "Lists one level of FOLDER (default: the root) as the tree shows it:\n"
     "subfolders first, then notes, each group by name without regard to case.\n"
     "One line per entry, fields separated by a tab: the kind (folder, note or\n"
     "encrypted), the title and the location. The title of a note with a random\n"
     "name comes from its text, so listing such a note asks for the password.\n"},
    {"cat",
     "Usage: nerlo-cli cat NOTE\n"
     "Writes the text of NOTE to standard output, decrypted when the note is\n"
     "encrypted (the password is asked for). CR LF line breaks are written as LF.\n"},
    {"new",
     "Usage: nerlo-cli new [FOLDER]\n"
     "Makes a new plain note in FOLDER (default: the root) from standard input.\n"
     "Its file is named from the first line as the program names it: the\n"
     "characters \\ / : , ; * ? < > \" and tab dropped, trailing spaces cut, \"memo\"\n"
     "when nothing is left, \"(1)\", \"(2)\", ... against a clash. Prints the new\n"
     "note's location.\n"},
    {"save",
     "Usage: nerlo-cli save NOTE\n"
     "Replaces the text of NOTE with standard input, as the program saves it:\n"
     "a changed first line renames the file (unless KeepTitle is set or the note\n"
     "has a random name), otherwise the file is rewritten under the protection\n"
     "of a \".tmp\" copy. An encrypted note must open with the password before it\n"
     "is replaced. Prints the note's location after the save.\n"},
    {"encrypt",
     "Usage: nerlo-cli encrypt PATH\n"
     "Encrypts the note PATH, or every plain note below the folder PATH. The\n"
     "password is asked for twice. With UseSafeFileName set the new files get\n"
     "random names. The plain files are overwritten with zeros and removed.\n"
     "Prints the new location.\n"},
    {"decrypt",
     "Usage: nerlo-cli decrypt PATH\n"
     "Decrypts the note PATH, or every encrypted note below the folder PATH,\n"
     "into plain \".txt\" notes named from their first lines. The encrypted files\n"
     "are overwritten with zeros and removed. Prints the new location.\n"},
    {"grep",
     "Usage: nerlo-cli grep [-i] [--encrypted] [--filename] [--invert] [--paths] [--null]\n"
     "                      [--save NAME] PATTERN [FOLDER]\n"
     "Prints the location of every note below FOLDER (default: the root) whose\n"
     "text matches the regular expression PATTERN (Ruby syntax), in the order\n"
     "the folders are walked.\n"
     "  -i           ignore the case of ASCII letters (as (?i) in PATTERN does;\n"
     "               other letters always keep their case)\n"
     "  --encrypted  search encrypted notes too (asks for the password)\n"
     "  --filename   match the file name without extension instead of the text\n"
     "  --invert     list the notes that do not match\n"
     "  --paths      print each note's file path instead of its location\n"
     "               (nerlo-cli grep --paths --null ... | xargs -0 $EDITOR)\n"
     "  --null       end each line with a NUL byte instead of a line feed\n"
     "  --save NAME  also keep the search as the virtual folder NAME\n"
     "               (refused when a virtual folder of that name exists)\n"
     "Use -- before a PATTERN that begins with '-'.\n"
     "Notes end their lines with CR LF, and $ matches only before the LF, so a\n"
     "pattern for the end of a line writes the CR too: \\r?$ (for example\n"
     "'done\\r?$'). ^ matches after the LF as usual.\n"
     "A note that cannot be read, or that PATTERN is too complex to search\n"
     "within the time one note is allowed, is reported on standard error with\n"
     "its location and the search goes on.\n"
     "Exit status: 0 when a note was listed, 1 when none was, 2 on an error\n"
     "(also when notes were listed besides it).\n"},
    {"vfolder",
     "Usage: nerlo-cli vfolder [NAME]\n"
     "Without NAME: the virtual folders defined in \"vfolder.xml\", one a line:\n"
     "the name, then each stage of its chain. The file is the one beside the\n"
     "program when one there can be written, else\n"
     "$XDG_CONFIG_HOME/marnwick/vfolder.xml (~/.config/marnwick/vfolder.xml).\n"
     "With NAME: runs that definition and prints the location of each note it\n"
     "lists, in its order.\n"},
    {"fingerprint",
     "Usage: nerlo-cli fingerprint\n"
     "Asks for a password twice and registers its fingerprint in the settings\n"
     "(\"FingerPrint\"). From then on the program and this tool check every\n"
     "password against it: reading with another password asks first, saving\n"
     "with another password is refused. An existing fingerprint is replaced\n"
     "only after a confirmation on the terminal.\n"},
    {"selftest",
     "Usage: nerlo-cli selftest\n"
     "Runs the known-answer test of the Blowfish cipher. Exit status 0 when it\n"
     "passes, 1 when it fails.\n"},
    {"help",
     "Usage: nerlo-cli help [COMMAND]\n"
     "Shows the overview, or the text of COMMAND.\n"},
}};

}  // namespace

const char* ToolHelp() { return kToolHelp; }

// The comparison is exact and minds case: "grep" finds its text, while "Grep", "gre" and an empty
// word do not. Entries are tried from the top, so their order does not affect the result as long
// as no word appears twice.
const char* CommandHelp(std::string_view command) {
  for (const HelpEntry& entry : kHelp) {
    // Compares the view's length and characters with the literal, so the caller's word need not
    // end with a NUL.
    if (command == entry.command) return entry.text;
  }
  // Callers must test for null before printing, because an unknown word gets no substitute text.
  return nullptr;
}

// Ends with its own line feed, as the help texts do, so it can be written as it stands; a caller
// that adds another would print a blank line.
const char* VersionText() { return "nerlo-cli version 1.13\n"; }
