// The app's colours, as the window and the art's SVGs have them.
export const palette = {
  background: '#F4F2EE',
  ink: '#1A1A1A',
  white: '#FFFFFF',
  teal: '#14857A',
  slate: '#2B3A4A',
  muted: '#66717D',
};
