// The file an export writes before it is whole: ".<start of the target's name>.vtmp-XXXXXX.partial"
// beside the target (six letters or digits; hidden, with the program's own mark, and short whatever
// the target's length), made with the mode a new file gets (0666 less the umask) and held with flock() by the
// writing process for as long as it writes. Only a complete file is renamed to the target, so a kill, a crash
// or a failure never leaves an unplayable file under the user's name; and what a killed export left is told
// from a running one's by its lock, which the kernel lets go when the writer ends.
#pragma once

#include <string>

namespace ve {

class OutputTemp {
public:
    OutputTemp() = default;
    ~OutputTemp(); // removes the file unless it was committed
    OutputTemp(const OutputTemp&) = delete;
    OutputTemp& operator=(const OutputTemp&) = delete;

    // Creates and holds a new temporary file beside target; false with error() when it cannot.
    bool create(const std::string& target);
    const std::string& path() const { return m_path; }
    const std::string& error() const { return m_error; }
    int errorNumber() const { return m_errorNumber; } // errno of the failure
    // Renames the file to the target (replacing a file there); false with error() when it cannot,
    // and the file is removed.
    bool commit();
    // Removes the file.
    void discard();

private:
    std::string m_target, m_path, m_error;
    int m_errorNumber = 0;
    int m_fd = -1;
};

// Removes the temporary files in folder that no live export holds (marked names only, regular
// files of this user). Returns how many went.
int removeStaleOutputTemps(const std::string& folder);

} // namespace ve
