#include "merge/toolkit/StringTable.h"

#include <map>

namespace {
// One line per string, sorted by id. Texts are exact: double blanks after a full stop, trailing
// blanks and accelerator ampersands are part of them.
const std::map<int, const char*>& table() {
    static const std::map<int, const char*> strings = {
        // Colour roles: the names of entries 0 to 7 of the colour table.
        {16, "matched foreground #1"},
        {17, "matched foreground #2"},
        {18, "matched foreground #3"},
        {19, "matched foreground #4"},
        {20, "unmatched foreground"},
        {21, "file A background"},
        {22, "file B background"},
        {23, "matched background"},
        {24, "conflict foreground"},
        // Colour codes 0 to 15.
        {32, "White"},
        {33, "Blue"},
        {34, "Red"},
        {35, "Pink"},
        {36, "Green"},
        {37, "Cyan"},
        {38, "Yellow"},
        {39, "Black"},
        {40, "Dark Gray"},
        {41, "Dark Blue"},
        {42, "Dark Red"},
        {43, "Dark Pink"},
        {44, "Dark Green"},
        {45, "Dark Cyan"},
        {46, "Brown"},
        {47, "Pale Gray"},
        // Titles of the composite and of the program.
        {48, "Composite"},
        {49, "Composite (EDITED)"},
        {50, "Varnix Merge"},
        // Descriptions of the current line (wording of catalog messages 9 to 15).
        {64, "This line was pasted into the composite."},
        {65, "Line %d in file A matches line %d in file B."},
        {66, "Line %d in file B matches line %d in file A."},
        {67, "Line %d in file A is unique."},
        {68, "Line %d in file B is unique."},
        {69, "Line %d in file A was moved from line %d in file B."},
        {70, "Line %d in file B was moved from line %d in file A."},
        // A changed line (wording of catalog messages 18 and 19).
        {71, "Line %d in file A is unique; it is changed from line %d in file B."},
        {72, "Line %d in file B is unique; it is changed from line %d in file A."},
        // A file with no lines (wording of catalog messages 20 to 24).
        {73, "File A has no lines."},
        {74, "File B has no lines."},
        {75, "Line %d in file A is unique: file B has no lines."},
        {76, "Line %d in file B is unique: file A has no lines."},
        {77, "File A and file B have no lines."},
        // Command line.
        {80, "'%s' requires a parameter."},
        {81, "'%s' is not a valid flag."},
        // Failures and questions; 83 to 89 are the wording of catalog messages 0 to 6.
        {82, "Unable to allocate memory for writing lines to the clipboard."},
        {83, "Unable to find %s."},
        {84, "Unable to open %s."},
        {85, "Unable to read %s."},
        {86, "Unable to write %s."},
        {87, "Unable to close %s."},
        {88, "Unable to create %s."},
        {89, "%s is empty."},
        {91, "Unable to allocate enough memory to complete the action."},
        {93, "Extra parameters were supplied and will be ignored."},
        {94, "Help is not available.\n\n%s could not be loaded."},
        {95, "Cannot compare a file to itself.  Please specify file names that are not identical."},
        // Wording of catalog messages 16 and 17: a save into the file itself failed.
        {96, "Unable to write %s.  Its earlier contents were put back."},
        {97,
         "Unable to write %s.  Its earlier contents could not be put back; they are kept in %s."},
        {109, "Do you want to save the changed composite?"},
        {110, "This action will rebuild the composite file, discarding any changes you have made.  "
              "Do you want to continue?"},
        {111, "File %s already exists.  Do you want to replace it?"},
        // Titles of message boxes, windows and dialogs, and button texts.
        {112, "Error"},
        {113, "Warning"},
        {114, "Save Composite"},
        {115, "Exit Varnix Merge"},
        {116, "Varnix Merge - Help"},
        {117, "Varnix Merge %s %s"},
        {118, "Product Information"},
        {119, "Set Font"},
        {120, "Save Composite As"},
        {121, "&OK"},
        {122, "Cancel"},
        {123, "Help"},
        {124, "Add Lines"},
        {125, "Edit Line"},
        {126, "Open Files"},
        // Labels of the Open Files dialog.
        {127, "File A:"},
        {128, "File B:"},
        {129, "Directory:"},
        {130, "Files"},
        {131, "Directories"},
        // Set Colors dialog.
        {132, "Set Colors"},
        {133, "Use for Color"},
        {134, "Color Used"},
        {135, "Sample    "},
        {136, "&Defaults"},
        // Product information: one product line and five lines of notice.
        {137, "Varnix Merge - compare two text files and merge them"},
        {138, "Part of the Varnix software-configuration product."},
        {139, "This program is provided as is, without warranty of any kind."},
        {140, "Use, copying and distribution are subject to the product's licence terms."},
        {141, "The licence terms are delivered with the product."},
        {142, "All rights not expressly granted are reserved."},
        // Set Tab Equivalent dialog.
        {143, "Set Tab Equivalent"},
        {144, "Spaces equivalent to"},
        {145, "one tab character"},
        // Colour-help window.
        {146, "Colors in Use"},
        // Moving between differences: the information area when there is none further.
        {160, "No further difference below."},
        {161, "No further difference above."},
        // The find bar: its label, the tips of its buttons, what it found and where it came round.
        {162, "Find:"},
        {163, "Previous match (Shift+Enter)"},
        {164, "Next match (Enter)"},
        {165, "Close the find bar (Esc)"},
        {166, "%d of %d"},
        {167, "not found"},
        {168, "%d found"},
        {169, "Wrapped round to the top."},
        {170, "Wrapped round to the bottom."},
        // The notice that file A or file B changed on disk.
        {171, "File %s (%s) has changed on disk."},
        {172, "File %s (%s) has been deleted; the comparison stays as it is."},
        {173, "&Reload"},
        {174, "Put the notice away"},
        // Three-way merges: the information area on a line of an open conflict, moving between
        // conflicts, and the count the composite's title shows.
        {180, "Conflict %d of %d:"},
        {181, "No further conflict below."},
        {182, "No further conflict above."},
        {183, "1 conflict"},
        {184, "%d conflicts"},
    };
    return strings;
}
} // namespace

const char* LoadString(int id) {
    auto it = table().find(id);
    return it == table().end() ? "" : it->second;
}

std::string FillPlaces(const std::string& text, const std::vector<std::string>& inserts) {
    std::string result;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        bool place =
            text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'd');
        if (!place) {
            result += text[i];
            continue;
        }
        if (next < inserts.size())
            result += inserts[next];
        ++next;
        ++i;
    }
    return result;
}

std::string FormatString(int id, const std::string& insert) {
    return FillPlaces(LoadString(id), {insert});
}

std::string FormatString(int id, const std::vector<std::string>& inserts) {
    return FillPlaces(LoadString(id), inserts);
}
