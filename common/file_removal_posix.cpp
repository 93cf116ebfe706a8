#include "file_removal.h"

#include <sys/stat.h>
#include <unistd.h>

namespace quellory {

void DeleteOldFile(const std::string& path) {
    struct stat old {};
    if (::lstat(path.c_str(), &old) == 0 && (S_ISREG(old.st_mode) || S_ISLNK(old.st_mode)))
        ::unlink(path.c_str());
}

}  // namespace quellory
