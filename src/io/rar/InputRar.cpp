// InputRar.cpp: a RAR member extracted whole into memory and read as a stream; the data
// archive's password.
#include "io/rar/InputRar.h"

#include "io/rar/ExtractRarMember.h"

bool CInputRar::Open(const std::string& archivePath, const std::string& memberName)
{
    Close();
    const std::string& password = DataArchivePassword();
    char* buffer = nullptr;
    int size = 0;
    if (!ExtractRarMember(&buffer, &size, memberName.c_str(), archivePath.c_str(),
                          password.empty() ? nullptr : password.c_str()))
        return false;
    Attach(buffer, size);
    return true;
}

std::string& DataArchivePassword()
{
    static std::string password;
    return password;
}
