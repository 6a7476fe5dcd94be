#include "DTMSpecific/CommunicationServiceInitializer.h"

#include "DTMSpecific/DeclarationTables.h"
#include "DTMSpecific/InitializerGuard.h"
#include "DeviceModel/DownloadService.h"
#include "DeviceModel/UploadService.h"

#include <stdexcept>

void CCommunicationServiceInitializer::Initialize() {
    RunGuardedInitializer(L"CCommunicationServiceInitializer::Initialize",
                          L".\\DTMSpecific\\CommunicationServiceInitializer", 282, [this] {
                              const declarations::DeviceDeclarations& d =
                                  declarations::GetDeviceDeclarations();
                              if (!m_pUploadService || !m_pDownloadService)
                                  throw std::invalid_argument("no upload or download service");
                              for (LONG id : d.uploadList)
                                  m_pUploadService->AddParameterId(id);
                              for (LONG id : d.downloadList)
                                  m_pDownloadService->AddParameterId(id);
                          });
}
