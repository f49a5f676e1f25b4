/*
 * Registers a factory that makes folder pages from a resource and one fixed set of labels.
 */
#include "app/ListingSetup.h"

#include "app/Strings.h"
#include "foundation/FileSystemHTML.h"
#include "foundation/ResourceServices.h"

namespace {

constexpr ListingLabels kLabels{kInternalURLPrefix,  kFSHTMLUpLevel,        kFSHTMLEmptyLabel, kFSHTMLOneByteLabel,
                                kFSHTMLManyBytesLabel, kFSHTMLKBLabel, kFSHTMLMBLabel};

ListingPage* NewListingPage(UResourceImp* resource)
{
    return new FileSystemHTML(resource, kLabels);
}

}  // namespace

void InstallListingPages()
{
    // Starting from the current services and replacing one member keeps the others as they were
    // installed.
    ResourceServices services = GetResourceServices();
    services.newListingPage = NewListingPage;
    InstallResourceServices(services);
}
