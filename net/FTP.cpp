/*
 * Fetches a file or a folder listing over FTP and stores it in the resource. A kNetGetURL message
 * asks for a connection; RunTransfer then connects, logs on, makes the request and ends in Finish
 * whatever the result. Commands go out through Ask, whose Response keeps what later steps need:
 * the file size, the data port and the directory. A body or listing arrives over a second
 * connection, opened after a fresh PASV and closed before the final reply is read. Errors share
 * one type with the server's three-digit codes, so callers test for values below zero as well as
 * for codes.
 */
#include "net/FTP.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "foundation/MimeType.h"
#include "foundation/ResourceServices.h"
#include "foundation/URLEscape.h"
#include "foundation/UResourceImp.h"
#include "net/Buffer.h"
#include "net/ConnectionInfo.h"
#include "net/ConnectionManager.h"
#include "net/FTPReply.h"
#include "net/NetErrors.h"
#include "net/PasswordStore.h"
#include "net/Proxy.h"
#include "net/SocketIO.h"
#include "zel/app/ZMessage.h"

namespace {

constexpr uint32 kDataBufferSize = 4096;

std::mutex sAnonymousLock;
std::string sAnonymousUser = "anonymous";
std::string sAnonymousPassword;

ZString AnonymousUser()
{
    std::lock_guard<std::mutex> lock(sAnonymousLock);
    return ZString(sAnonymousUser.c_str());
}

ZString AnonymousPassword()
{
    std::lock_guard<std::mutex> lock(sAnonymousLock);
    return ZString(sAnonymousPassword.c_str());
}

// A URL's part with its escapes undone.
std::string Unescaped(const char* text)
{
    ZString out;
    CleanName(text ? text : "", out);
    return out.String();
}

// A folder the server named, as the path of a URL.
std::string EscapedPath(const std::string& path)
{
    return EscapeAllBut(path, "-._~!$&'()*+,;=:@/");
}

bool IsPreliminary(NetResult code)
{
    return code >= 100 && code <= 199;
}

}  // namespace

FTP::FTP(ConnectionManager* manager, UResourceImp* resource) : Protocol(manager, resource)
{
    Start();
}

FTP::~FTP()
{
    CloseDataSocket();
}

Protocol* FTP::Make(ConnectionManager* manager, UResourceImp* resource)
{
    return new FTP(manager, resource);
}

void FTP::SetAnonymousLogOn(const char* user, const char* password)
{
    std::lock_guard<std::mutex> lock(sAnonymousLock);
    sAnonymousUser = user ? user : "";
    sAnonymousPassword = password ? password : "";
}

Proxy& FTP::ProxyObject()
{
    return Proxy::Inactive();
}

void FTP::MessageReceived(ZMessage* message)
{
    switch (message->what) {
        case kNetGetURL: {
            TakeURL(message);
            mKeepBody = message->GetBool("download", false);
            RequestConnection();
            break;
        }
        default:
            Protocol::MessageReceived(message);
            break;
    }
}

void FTP::RunTransfer(ConnectionInfo* connection)
{
    SetConnection(connection);
    ResetInput();
    // Stands when there is no connection or its socket cannot be locked, so Finish still ends the
    // resource as failed.
    NetResult result = kNetNoConnection;
    if (mConnection && mConnection->LockSocket(AbortFlag())) {
        bool reused = false;
        result = Connect(&reused, nullptr, 0, false);
        if (result == kNetOK)
            result = LogOn();
        if (result == kNetOK)
            result = Request();
    }
    Finish(result);
}

// A body nobody wanted still ends the resource complete.
void FTP::Finish(NetResult result)
{
    if (result == kNetBodyNotFetched)
        result = kNetOK;
    if (result != kNetOK)
        RecordFailure(result);
    mResource->Flush(result == kNetOK ? kStoreComplete : kStoreFailed);
    CloseSocket();
    Quit();
}

void FTP::CloseSocket()
{
    CloseDataSocket();
    // Sent directly rather than through Command, which calls CloseSocket when sending fails and
    // would come back here. The reply is not awaited.
    if (mConnection && mConnection->IsOpen())
        mConnection->Send("QUIT\r\n", 6, AbortFlag());
    if (mConnection)
        Protocol::CloseSocket();
}

NetResult FTP::Command(const std::string& text)
{
    // User names and paths arrive with their escapes undone, so "%0D%0A" in a URL would be a real
    // line end here and start a second command.
    if (!mConnection || IsAborted() || !IsProtocolLineSafe(text.c_str()))
        return kNetSendFailed;
    std::string line = text + "\r\n";
    if (mConnection->Send(line.data(), long(line.size()), AbortFlag()) != long(line.size())) {
        CloseSocket();
        return kNetSendFailed;
    }
    return kNetOK;
}

NetResult FTP::Ask(const std::string& text)
{
    NetResult result = Command(text);
    return result == kNetOK ? Response() : result;
}

// Reads lines until FTPReply has a whole reply, which may span several, and returns its code.
// Values from the codes below are left in members, where zero means that the size is unknown or no
// port was given.
NetResult FTP::Response()
{
    FTPReply reply;
    std::string line;
    StartHead();
    do {
        NetResult read = ReadLine(line);
        if (read != kNetOK)
            return read < 0 ? read : kNetProtocolError;
    } while (!reply.AddLine(line.c_str()));
    if (reply.Overlong())
        return kNetProtocolError;
    mCode = reply.Code();
    const char* last = reply.LastLine().c_str();
    switch (mCode) {
        case 213:
            if (!ParseSizeReply(last, &mSize))
                mSize = 0;
            break;
        case 227:
            if (!ParsePassiveReply(last, &mDataPort))
                mDataPort = 0;
            break;
        case 257:
            ParseDirectoryReply(last, &mDirectory);
            break;
        case 550: {
            ZString text;
            CreateErrorMessage(kNetFileNotFound, text);
            mResource->SetErrorMessage(text);
            break;
        }
        default:
            break;
    }
    return mCode;
}

// Logging on.

NetResult FTP::SendLogOn(const ZString& user, const ZString& password)
{
    NetResult result = Ask(std::string("USER ") + user.String());
    // A 230 here means the server wants no password; codes 331 and 332 ask for more, and only then
    // is PASS sent.
    if (result != 331 && result != 332)
        return result;
    return Ask(std::string("PASS ") + password.String());
}

// Tries at most two log-ons. The first uses the URL's user, else one from the store, else the
// anonymous one; when it is refused, the store is asked again with its last argument true, and
// hears through Good or Bad how that second try went.
NetResult FTP::LogOn()
{
    NetResult greeting = Response();
    if (greeting != 220)
        return greeting == kNetAborted ? greeting : kNetNoConnection;
    const char* host = mParser.HostName();
    PasswordStore* store = PasswordStore::Installed();
    ZString user;
    ZString password;
    if (*mParser.User()) {
        user = Unescaped(mParser.User()).c_str();
        password = Unescaped(mParser.Password()).c_str();
    } else if (!store || !store->GetFTP(host, user, password, false)) {
        user = AnonymousUser();
        password = AnonymousPassword();
    }
    if (password.IsEmpty())
        password = AnonymousPassword();
    NetResult result = SendLogOn(user, password);
    if (result < 0 || result == 230)
        return result < 0 ? result : kNetOK;
    if (!store || !store->GetFTP(host, user, password, true))
        return kNetNotAuthorized;
    result = SendLogOn(user, password);
    if (result == 230) {
        store->Good(host);
        return kNetOK;
    }
    store->Bad(host);
    return result < 0 ? result : kNetNotAuthorized;
}

// Fetching.

// A path that does not end in '/' may be a file: its size is asked in binary mode, and a
// refusal that is not "unknown command" means it is a folder.
NetResult FTP::Request()
{
    mPath = *mParser.Path() ? Unescaped(mParser.Path()) : "/";
    if (!IsProtocolLineSafe(mPath.c_str()))
        return kNetProtocolError;
    if (mPath.back() != '/') {
        // Binary mode comes before SIZE because the size can depend on the transfer type.
        NetResult result = Ask("TYPE I");
        if (result > 0)
            result = Ask("SIZE " + mPath);
        if (result < 0)
            return result;
        // 213 brought a size; 500 and 502 mean the server does not know SIZE, so a file is still
        // worth trying. A 550, as for a folder "/pub", goes straight to ListFolder.
        if (result == 213 || result == 500 || result == 502) {
            result = FetchFile(mPath);
            if (result != kTryFolder)
                return result;
        }
    }
    return ListFolder(mPath);
}

// Each data connection gets its own PASV, as the server names the port to use in its reply; a 227
// reply whose port cannot be read counts as a failure.
NetResult FTP::Passive()
{
    mDataPort = 0;
    NetResult result = Ask("PASV");
    if (result < 0)
        return result;
    return result == 227 && mDataPort > 0 ? kNetOK : kNetProtocolError;
}

// The data connection is made before RETR is sent, so that a failure leaves no reply unread.
NetResult FTP::FetchFile(const std::string& path)
{
    NetResult result = Passive();
    if (result != kNetOK)
        return result;
    // No RETR has been sent yet, so ListFolder can go on with the control connection and ask for a
    // new port.
    if (OpenDataSocket() != kNetOK)
        return kTryFolder;
    result = Ask("RETR " + path);
    if (result < 0)
        return result;
    if (!IsPreliminary(result)) {
        CloseDataSocket();
        return kTryFolder;
    }
    result = ReadBody();
    // With the body dropped there is no point in waiting for the final reply: Finish closes the
    // connection next.
    if (result == kNetBodyNotFetched || result < 0)
        return result;
    return FinalReply();
}

NetResult FTP::ListFolder(const std::string& path)
{
    // The requested path serves until PWD answers with the server's own name for the folder, which
    // ReadDir puts in the URL.
    mDirectory = path;
    NetResult result = Ask("CWD " + path);
    if (result != 250)
        return result < 0 ? result : kNetProtocolError;
    result = Ask("PWD");
    if (result < 0)
        return result;
    result = Passive();
    if (result == kNetOK)
        result = OpenDataSocket();
    if (result != kNetOK)
        return result;
    // LIST names no path and so lists the folder that CWD entered.
    result = Ask("LIST");
    if (result != 125 && result != 150) {
        CloseDataSocket();
        return result < 0 ? result : kNetProtocolError;
    }
    result = ReadDir();
    return result == kNetOK ? FinalReply() : result;
}

NetResult FTP::FinalReply()
{
    NetResult result = Response();
    if (result < 0)
        return result;
    return result >= 200 && result <= 299 ? kNetOK : kNetProtocolError;
}

NetResult FTP::OpenDataSocket()
{
    CloseDataSocket();
    // The data connection goes to the control connection's own peer; the PASV reply supplies just
    // the port.
    uint32 address = mConnection ? mConnection->PeerAddress() : 0;
    if (address == 0)
        return kNetNoSocket;
    int32 socket = SocketIO::Connect(address, mDataPort, AbortFlag());
    if (socket < 0)
        return socket;
    mDataSocket = socket;
    return kNetOK;
}

void FTP::CloseDataSocket()
{
    if (mDataSocket >= 0)
        SocketIO::Close(mDataSocket);
    // -1 marks no socket, so a second call, as from the destructor, does nothing.
    mDataSocket = -1;
}

// The file's bytes as they arrive. Its type is sniffed from the first of them; a type the
// browser neither shows nor was asked to save ends the transfer with an empty resource.
NetResult FTP::ReadBody()
{
    Buffer data(kDataBufferSize);
    bool first = true;
    for (;;) {
        uint32 length = 0;
        while (uint8* bytes = data.GetReadBuffer(&length)) {
            if (length == 0)
                break;
            NetResult stored = StoreBytes(bytes, length, &first);
            if (stored != kNetOK)
                return stored;
            data.ReadBuffer(length);
        }
        if (!first)
            mResource->NotifyListeners(kResourceChanged);
        int32 received = FillBuffer(mDataSocket, data);
        // The server marks the end of the file by closing the data connection, so 0 bytes is the
        // normal end.
        if (received == 0)
            break;
        if (received < 0)
            return kNetProtocolError;
    }
    CloseDataSocket();
    // Catches a file cut short: with a size of 1000 and 800 bytes stored the transfer fails. A
    // size of 0 is unknown and not checked.
    if (mSize > 0 && mBytesStored != mSize)
        return kNetProtocolError;
    if (!LockResource())
        return kNetProtocolError;
    // No byte came, so StoreBytes did not run: the empty file gets its type from the name alone
    // and its store here.
    if (first) {
        ZString type;
        MimeType::DetermineFileType(mPath.c_str(), nullptr, 0, type);
        mResource->SetContentType(type.String());
        mResource->CreateStore();
    }
    mResource->SetContentLength(long(mBytesStored));
    mResource->Unlock();
    return kNetOK;
}

NetResult FTP::StoreBytes(const uint8* bytes, uint32 length, bool* first)
{
    if (!LockResource())
        return kNetProtocolError;
    if (*first) {
        *first = false;
        ZString type;
        MimeType::DetermineFileType(mPath.c_str(), reinterpret_cast<const char*>(bytes), int32(length), type);
        mResource->SetContentType(type.String());
        if (CanHandleFile(type.String()))
            mKeepBody = true;
        else
            mResource->SetCacheOnDisk(false);
        if (!mKeepBody) {
            mResource->CreateStore();
            mResource->Unlock();
            mResource->NotifyListeners(kResourceChanged);
            CloseDataSocket();
            return kNetBodyNotFetched;
        }
        if (mSize > 0 && mSize <= INT32_MAX)
            mResource->SetContentLength(long(mSize));
    }
    int32 written = mResource->Write(bytes, long(length), Notify::No);
    mResource->Unlock();
    if (written < 0)
        return kNetProtocolError;
    mBytesStored += length;
    return kNetOK;
}

// The listing becomes the folder's page; the resource is filed under the folder's URL (the
// server's own name for it, without any password).
NetResult FTP::ReadDir()
{
    ZString location("ftp://");
    location << mParser.NetLocation() << EscapedPath(mDirectory).c_str();
    std::string url = WithoutPassword(location.String());
    ResourceServices services = GetResourceServices();
    if (services.cache)
        services.cache->ChangeURL(mResource, url.c_str());
    else
        mResource->SetURL(url.c_str());
    if (!services.newListingPage)
        return kNetProtocolError;
    std::unique_ptr<ListingPage> page(services.newListingPage(mResource));
    if (!page)
        return kNetProtocolError;
    page->WriteHeader();
    Buffer data(kDataBufferSize);
    NetResult result = ReadListing(*page, data);
    // Written even when the listing broke off, so the page still gets its ending.
    page->WriteTrailer();
    CloseDataSocket();
    return result;
}

NetResult FTP::ReadListing(ListingPage& page, Buffer& data)
{
    LineReader lines;
    std::string line;
    for (;;) {
        LineReader::Step step;
        while ((step = lines.Next(data, line)) == LineReader::Step::Line) {
            FTPListEntry entry;
            // Lines the parser does not recognise are skipped and do not fail the listing.
            if (ParseListLine(line.c_str(), &entry))
                page.AddFile(entry.type, entry.size, 0, entry.name.c_str());
        }
        if (step == LineReader::Step::TooLong)
            return kNetReplyTooLong;
        int32 received = FillBuffer(mDataSocket, data);
        if (received == 0)
            return kNetOK;
        if (received < 0)
            return kNetProtocolError;
    }
}
