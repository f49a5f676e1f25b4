#include "foundation/Store.h"

Store::~Store() = default;

int32 Store::Open(ReadAll)
{
    return 0;
}

int32 Store::Close()
{
    return 0;
}

int32 Store::GetLength()
{
    return 0;
}

int32 Store::GetPos()
{
    return 0;
}

int32 Store::Seek(long)
{
    return 0;
}

int32 Store::Read(void*, long)
{
    return 0;
}

int32 Store::Write(const void*, long)
{
    return 0;
}

StoreStatus Store::GetStatus()
{
    return kStoreNoStatus;
}

void Store::Flush(StoreStatus) {}

void* Store::GetData(long, long)
{
    return nullptr;
}

int32 Store::ReleaseData(void*, long)
{
    return 0;
}

int32 Store::Delete()
{
    return 0;
}

void Store::GetURL(ZString& url)
{
    url = "";
}
