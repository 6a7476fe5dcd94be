#include "DTMSpecific/CommunicationServiceInitializer.h"
#include "DTMSpecific/DeviceModelServicesInitializer.h"
#include "DeviceModel/DeviceModelInterfaces.h"
#include "DeviceModel/DownloadService.h"
#include "DeviceModel/HARTIdentificationService.h"
#include "DeviceModel/IdentificationServiceInterfaces.h"
#include "DeviceModel/ServiceEnvironments.h"
#include "DeviceModel/TransferNeighbourInterfaces.h"
#include "DeviceModel/UploadService.h"
#include "DeviceModel/tests/HartTestDoubles.h"
#include "common/tests/TestServices.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

const std::vector<LONG> UploadIds = {50, 14, 17, 20, 25, 117, 29, 35, 4,  6,  15, 18,  19,  21, 22,
                                     23, 33, 37, 38, 39, 43,  54, 55, 88, 97, 2,  110, 113, 116};
const std::vector<LONG> DownloadIds = {117, 5,  9,  12, 17, 18, 19, 20, 21,  22,  23,  25,
                                       29,  33, 37, 38, 50, 55, 2,  1,  110, 113, 118, 119};

// Refuses the id it is told to, as a failing list adder would.
class CRefusingUpload : public CHartUploadService {
public:
    CRefusingUpload(LONG refused)
        : CHartUploadService(CUpDownLoadEnvironment(), CTransferNeighbours()), m_refused(refused) {}
    void AddParameterId(LONG id) override {
        if (id == m_refused)
            throw std::runtime_error("refused");
        CHartUploadService::AddParameterId(id);
    }

private:
    LONG m_refused;
};

class CModelServices : public IDeviceModel {
public:
    CParameters* GetParameters() override { return nullptr; }
    CCommunicationService* GetCommunicationService() override { return nullptr; }
    IUIService* GetUIService() override { return nullptr; }
    CUploadService* GetUploadService() override { return nullptr; }
    IObserveService* GetObserveService() override { return nullptr; }
    CDownloadService* GetDownloadService() override { return nullptr; }
    IDocumentationService* GetDocumentationService() override { return nullptr; }
    IAuditService* GetAuditService() override { return nullptr; }
    IIdentificationService* GetIdentificationService() override { return identification; }
    IPersistenceService* GetPersistenceService() override { return nullptr; }
    IExportService* GetExportService() override { return nullptr; }
    COperations* GetOperations() override { return nullptr; }
    IOnlineConsistencyService* GetOnlineConsistencyService() override { return nullptr; }
    ICommonServices* GetCommonServices() override { return nullptr; }

    IIdentificationService* identification = nullptr;
};

class COtherIdentification : public IIdentificationService {
public:
    bool IsExpectedDeviceTypeConnected() override { return true; }
};

std::vector<LogEntry> Errors(CRecordingLogger& log) {
    std::vector<LogEntry> errors;
    for (const auto& e : log.Entries())
        if (e.level == LOG_LEVEL_ERROR)
            errors.push_back(e);
    return errors;
}

TEST(ServiceLists, HoldTheListedIdsInOrder) {
    CRecordingLogger log;
    CHartUploadService upload{CUpDownLoadEnvironment(), CTransferNeighbours()};
    CDownloadService download{CUpDownLoadEnvironment(), CTransferNeighbours()};
    CCommunicationServiceInitializer(&upload, &download).Initialize();
    EXPECT_EQ(upload.GetParameterIds(), UploadIds);
    EXPECT_EQ(download.GetParameterIds(), DownloadIds);
    EXPECT_TRUE(Errors(log).empty());
}

TEST(ServiceLists, FailureKeepsTheIdsBeforeItAndIsLoggedOnce) {
    CRecordingLogger log;
    CRefusingUpload upload(4);
    CDownloadService download{CUpDownLoadEnvironment(), CTransferNeighbours()};
    EXPECT_NO_THROW(CCommunicationServiceInitializer(&upload, &download).Initialize());
    EXPECT_EQ(upload.GetParameterIds(), std::vector<LONG>(UploadIds.begin(), UploadIds.begin() + 8));
    EXPECT_TRUE(download.GetParameterIds().empty());
    const auto errors = Errors(log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].category, L"");
    EXPECT_EQ(errors[0].location.rfind(L"CCommunicationServiceInitializer::Initialize "
                                       L"(.\\DTMSpecific\\CommunicationServiceInitializer:282)",
                                       0),
              0u);
}

TEST(ExpectedIdentity, OnlyTheDeclaredDeviceRevisionPasses) {
    CRecordingLogger log;
    CFakeLanguageTexts texts;
    const struct {
        const wchar_t* reply;
        bool expected;
    } cases[] = {
        {L"FE360D0505012B00000001", true},  {L"FE360D0505022B00000001", false},
        {L"00360D0000012B00000001", true},  {L"FE370D0505012B00000001", false},
        {L"FE360E0505012B00000001", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.reply, c.reply + wcslen(c.reply)));
        CScriptedHartAccess access;
        access.AnswerCode(0, c.reply);
        CHARTIdentificationService identification(&access);
        CModelServices model;
        model.identification = &identification;
        CDeviceModelServicesInitializer(&model).Initialize();
        EXPECT_EQ(identification.IsExpectedDeviceTypeConnected(), c.expected);
    }
    COtherIdentification other;
    CModelServices model;
    model.identification = &other;
    EXPECT_NO_THROW(CDeviceModelServicesInitializer(&model).Initialize());
    model.identification = nullptr;
    EXPECT_NO_THROW(CDeviceModelServicesInitializer(&model).Initialize());
    EXPECT_TRUE(Errors(log).empty());
}

} // namespace
