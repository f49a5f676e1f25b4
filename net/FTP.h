#pragma once
// The FTP transfer: logs on (with the URL's user, a saved log-on for the host, or the
// anonymous one), fetches a file in binary mode over a passive data connection, or, when
// the path is a folder, turns the server's listing into the generated folder page. FTP
// through a proxy is an HTTP request instead and never reaches this class.
//
// Everything the server says is checked: the data connection goes to the control
// connection's own peer whatever address the passive reply names, every reply is read
// before the next command is sent, and a body or listing that ends early is a failure.
// Paths are unescaped before they are sent and refused when they hold a line break.

#include <string>

#include "net/Protocol.h"

class Buffer;
class ListingPage;

class FTP : public Protocol {
public:
    // Starts the looper and registers its thread.
    FTP(ConnectionManager* manager, UResourceImp* resource);
    ~FTP() override;

    void MessageReceived(ZMessage* message) override;
    // Reads one reply and answers its code, or a negative result when no line came.
    NetResult Response() override;
    NetResult ReadBody() override;
    // Never a proxy: FTP through a proxy goes by HTTP.
    Proxy& ProxyObject() override;
    // Says goodbye to the server, then releases the connection.
    void CloseSocket() override;
    NetResult Request();

    // The transfer kind the connection manager starts for ftp URLs.
    static Protocol* Make(ConnectionManager* manager, UResourceImp* resource);
    // The log-on used when neither the URL nor the saved log-ons name a user; the password
    // is a setting.
    static void SetAnonymousLogOn(const char* user, const char* password);

private:
    void RunTransfer(ConnectionInfo* connection) override;
    void Finish(NetResult result);
    NetResult Command(const std::string& text);
    // Sends a command and reads its reply: the reply's code, or a negative result.
    NetResult Ask(const std::string& text);
    NetResult LogOn();
    NetResult SendLogOn(const ZString& user, const ZString& password);
    NetResult FetchFile(const std::string& path);
    NetResult ListFolder(const std::string& path);
    NetResult OpenDataSocket();
    void CloseDataSocket();
    NetResult StoreBytes(const uint8* bytes, uint32 length, bool* first);
    NetResult ReadDir();
    NetResult ReadListing(ListingPage& page, Buffer& data);
    NetResult Passive();
    // The final reply after the data: a failure there means the data were cut short.
    NetResult FinalReply();

    // Answered by a step that found the path is no file, so that it is listed as a folder.
    static constexpr NetResult kTryFolder = 1;

    int32 mDataPort = 0;
    std::string mDirectory;
    std::string mPath;
    int mDataSocket = -1;
    int64 mSize = 0;
};
