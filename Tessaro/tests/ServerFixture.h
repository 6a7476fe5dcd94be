// The DTM's server as a frame meets it: registered into a registry of the test's own and created
// through the registry alone, on a frame thread with the container double.
#pragma once

#include "Tessaro/tests/RegisteredServer.h"
#include "platform/com/Stream.h"
#include "platform/fdt/FdtDtmObject.h"
#include "platform/fdt/tests/FrameContainerDouble.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class CTessaroServerTest : public ::testing::Test {
protected:
    static constexpr const wchar_t* kProgId = CRegisteredServer::kProgId;

    void SetUp() override {
        m_server = std::make_unique<CRegisteredServer>(DTM_TESSARO_SERVER);
        ASSERT_TRUE(m_server->IsRegistered());
        m_frame = std::make_unique<CFrameContainerThread>();
    }
    void TearDown() override {
        m_frame.reset();
        m_server.reset();
    }

    HRESULT CallServer(const char* entryPoint) { return m_server->Call(entryPoint); }

    // On the frame thread, where everything the DTM is told happens.
    void OnFrame(std::function<void()> work) { ASSERT_TRUE(m_frame->Run(std::move(work))); }

    // A DTM made on the frame thread by its ProgID.
    template <class I = IUnknown> CComPtr<I> Create() {
        CComPtr<I> dtm;
        OnFrame([&] { EXPECT_EQ(dtm.CoCreateInstance(kProgId, nullptr, CLSCTX_INPROC_SERVER), S_OK); });
        return dtm;
    }

    // NewEnabled: an empty data set in the frame's container.
    void Enable(IDtm* dtm) {
        OnFrame([&] {
            CComPtr<IPersistStreamInit> persist;
            ASSERT_EQ(dtm->QueryInterface(&persist), S_OK);
            ASSERT_EQ(persist->InitNew(), S_OK);
            VARIANT_BOOL done = VARIANT_FALSE;
            CComBSTR tag(L"PT-1");
            ASSERT_EQ(dtm->Environment(tag, m_frame->Container(), &done), S_OK);
            ASSERT_EQ(done, VARIANT_TRUE);
        });
    }

    // IDtm::PrepareToRelease, and the frame's loop until the DTM has let go of itself: the
    // frame then holds the last references.
    void PrepareToRelease(IDtm* dtm) {
        OnFrame([&] {
            VARIANT_BOOL done = VARIANT_FALSE;
            ASSERT_EQ(dtm->PrepareToRelease(&done), S_OK);
            ASSERT_EQ(done, VARIANT_TRUE);
        });
        OnFrame([] {});
        ASSERT_TRUE(HasHeard(L"OnPreparedToRelease PT-1"));
    }

    bool HasHeard(const std::wstring& line) {
        for (const std::wstring& heard : Frame().Lines())
            if (heard == line)
                return true;
        return false;
    }

    CFrameContainerDouble& Frame() { return m_frame->Double(); }
    IFdtContainer* Container() { return m_frame->Container(); }

    std::unique_ptr<CRegisteredServer> m_server;
    std::unique_ptr<CFrameContainerThread> m_frame;
};
