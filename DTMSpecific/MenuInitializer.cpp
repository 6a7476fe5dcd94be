#include "DTMSpecific/MenuInitializer.h"

#include "DTMSpecific/DeclarationTables.h"
#include "DTMSpecific/InitializerGuard.h"
#include "DeviceModel/DescriptionServiceInterfaces.h"

#include <stdexcept>

void CMenuInitializer::Initialize() {
    RunGuardedInitializer(L"CMenuInitializer::Initialize", L".\\DTMSpecific\\MenuInitializer", 562, [this] {
        if (!m_pMenuBuilder)
            throw std::invalid_argument("no menu builder");
        IMenuBuilder& builder = *m_pMenuBuilder;
        using declarations::MenuOp;
        for (const MenuOp& op : declarations::GetDeviceDeclarations().menuOps) {
            switch (op.kind) {
            case MenuOp::Tree:
                builder.AddMenuTree(op.text, false);
                break;
            case MenuOp::Begin:
                builder.BeginMenu(op.id, op.name, op.text, true, -1);
                break;
            case MenuOp::Caption:
                builder.AddCaption(op.text, true);
                break;
            case MenuOp::Parameter:
                builder.AddParameter(op.id, true, op.readOnly, false, -1);
                break;
            case MenuOp::Method:
                builder.AddMethod(op.text, true);
                break;
            case MenuOp::Column:
                builder.NewColumn();
                break;
            case MenuOp::End:
                builder.EndMenu();
                break;
            }
        }
    });
}
