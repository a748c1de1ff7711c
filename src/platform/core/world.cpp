// placeholder
namespace rf {}
