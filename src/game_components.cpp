// Registers every game component with the component registry.
namespace rf {}
