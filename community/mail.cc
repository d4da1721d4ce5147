#include "community/mail.h"

void SendMail(const std::string&, const std::string&, const std::string&, const std::string&) {}
void ReadMail() {}
void WriteMail() {}
void ReplyMail() {}
